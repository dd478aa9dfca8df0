#pragma once
// Adds the touch layer (data/prefabs/touch_layer.json) under its own canvas
// object in a story scene when touch controls are on, as the level frame
// does for levels; its presence is what switches the intro hero to the
// stick. `skipButton` (object) is shown with touch controls only: a finger
// has no other way to skip. Only the stick of the layer's controls shows.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class IntroTouchLayer : public engine::Behaviour {
public:
    ENGINE_COMPONENT(IntroTouchLayer)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(skipButton)

    static constexpr const char* TEMPLATE = "touch_layer";
    static constexpr const char* UNUSED_BUTTONS[] = {"Punch Button", "Shift Button", "Pause Button", "Restart Button"};

    engine::Ref<engine::SceneObject> skipButton;

    void Awake() override;
};
