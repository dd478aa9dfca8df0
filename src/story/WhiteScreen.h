#pragma once
// The white screen of the ending: a sprite that fades from transparent to
// its colour each time it is activated.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Sprite;
}

class WhiteScreen : public engine::Behaviour {
public:
    ENGINE_COMPONENT(WhiteScreen)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(fadeSeconds)

    engine::Ref<engine::Sprite> sprite;
    engine::Color newColor;  // the sprite's colour, its alpha the faded value
    int fadeSeconds = 1;     // scene data, seconds of scaled time

    void Awake() override;
    void OnEnable() override;
};
