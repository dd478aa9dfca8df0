#pragma once
// One speech bubble: shown and hidden with a scale punch and the bubble
// sound. Hidden (inactive) -> shown -> hidden again when the hide punch ends.
// NOTE: a show does not stop a running hide punch, so a bubble shown again
// within 0.2 s of a hide goes out when that hide completes.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Tween.h"

class SFXManager;

class SpeechBubble : public engine::Behaviour {
public:
    ENGINE_COMPONENT(SpeechBubble)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(bubble)

    static constexpr float PUNCH = 0.3f;          // added to each scale axis at the peak
    static constexpr float PUNCH_SECONDS = 0.2f;  // scaled time

    engine::Ref<engine::SceneObject> bubble;  // scene data: the picture and its text
    engine::Tween bubbleTween;                // the last hide punch
    engine::Ref<SFXManager> sFXManager;

    void Awake() override;

    void ShowBubble();
    void HideBubble();
};
