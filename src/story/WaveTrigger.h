#pragma once
// Where the companion greets the hero: it waves with a bubble when the hero
// enters, and walks off at the first exit of anything. Armed -> passed.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class IntroMiniTuffin;
class SpeechBubble;

class WaveTrigger : public engine::Behaviour {
public:
    ENGINE_COMPONENT(WaveTrigger)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(bubble)

    engine::Ref<IntroMiniTuffin> miniTuffin;
    engine::Ref<SpeechBubble> bubble;  // scene data
    bool passedTrigger = false;

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider& other) override;
    void OnTriggerExit2D(engine::Collider& other) override;
};
