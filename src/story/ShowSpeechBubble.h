#pragma once
// A trigger area that shows a speech bubble for a while on every entry of
// the hero; each entry schedules its own hide.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SpeechBubble;

class ShowSpeechBubble : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ShowSpeechBubble)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(bubble, bubbleShowTime)

    engine::Ref<SpeechBubble> bubble;  // scene data
    float bubbleShowTime = 2;          // scene data, seconds of scaled time

    void OnTriggerEnter2D(engine::Collider& other) override;

private:
    engine::Routine HideLater();
};
