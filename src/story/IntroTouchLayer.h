#pragma once
// Adds the touch layer (data/prefabs/touch_layer.json) under its own canvas
// object in a story scene when
// touch controls are on, as the level frame does for levels; its presence
// is what switches the intro hero to the stick.
#include "engine/core/Behaviour.h"

class IntroTouchLayer : public engine::Behaviour {
public:
    ENGINE_COMPONENT(IntroTouchLayer)

    static constexpr const char* TEMPLATE = "touch_layer";

    void Awake() override;
};
