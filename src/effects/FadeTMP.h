#pragma once
// A text label that fades in from nothing whenever its object is enabled.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class TextLabel;
}

class FadeTMP : public engine::Behaviour {
public:
    ENGINE_COMPONENT(FadeTMP)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(fadeSeconds)
    void OnEnable() override;
    void Start() override;

    engine::Ref<engine::TextLabel> text;  // found at start
    engine::Color newColor;               // the label's colour at the current fade opacity
    int fadeSeconds = 0;                  // seconds of scaled time
};
