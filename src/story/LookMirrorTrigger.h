#pragma once
// Before the mirror: whichever figure arrives first stops both, the
// companion says two lines, turns to the hero between them, and 2 s after
// the second both move on. Runs once; armed -> running.
//   0 s      companion stops, hero held, bubble 1 shown
//   +show    bubble 1 hidden
//   +0.3 s   bubble 2 shown, companion turns to the hero
//   +show    bubble 2 hidden
//   +2 s     companion walks on, hero free
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class IntroMiniTuffin;
class PlayerIntroMovement;
class SpeechBubble;

class LookMirrorTrigger : public engine::Behaviour {
public:
    ENGINE_COMPONENT(LookMirrorTrigger)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(bubble1, bubble2, showBubbleTime)

    static constexpr float BUBBLE_GAP = 0.3f;  // seconds between the two bubbles
    static constexpr float RESTART_DELAY = 2;  // seconds from the second bubble's hide

    engine::Ref<IntroMiniTuffin> introMiniTuffin;
    engine::Ref<PlayerIntroMovement> introTuffin;
    engine::Ref<SpeechBubble> bubble1;  // scene data
    engine::Ref<SpeechBubble> bubble2;  // scene data
    bool passedTrigger = false;
    float showBubbleTime = 3;  // seconds of scaled time each bubble stays

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider& other) override;

private:
    engine::Routine Event1();
    engine::Routine ShowBubble2();
    engine::Routine HideBubble2();
    engine::Routine RestartMoving();
};
