#pragma once
// A tutorial text (and an optional arrow) inside a level: hidden until the
// level becomes playable, faded in then and faded out when the level ends,
// on command of the level flow.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class TextLabel;
class Sprite;
}  // namespace engine

class TutText : public engine::Behaviour {
public:
    ENGINE_COMPONENT(TutText)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(tutText, tutArrow, tweenDuration)

    engine::Ref<engine::TextLabel> tutText;  // scene data
    engine::Ref<engine::Sprite> tutArrow;    // scene data, optional
    float tweenDuration = 0.5f;              // seconds of scaled time per fade
    float baseAlpha = 0;                     // the text's opacity as the scene set it

    void Awake() override;
    // Each call starts its fades from the current opacity; no visibility flag.
    void ShowTutText();
    void HideTutText();
};
