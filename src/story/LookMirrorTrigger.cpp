/*
 * Plays a short dialogue as a chain of routines, each of which waits, does its step and starts the
 * next. The first entry stops both figures, and RestartMoving at the end of the chain undoes that.
 * A missing figure or bubble drops only its own steps, since the timing doesn't depend on them.
 */
#include "story/LookMirrorTrigger.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "story/IntroMiniTuffin.h"
#include "story/PlayerIntroMovement.h"
#include "story/SpeechBubble.h"

void LookMirrorTrigger::Configure(engine::PropReader& r) { ReadFields(r); }

void LookMirrorTrigger::Awake() {
    introMiniTuffin = engine::Scenes().Active().FindObjectOfType<IntroMiniTuffin>();
    introTuffin = engine::Scenes().Active().FindObjectOfType<PlayerIntroMovement>();
}

// No tag test: the companion usually arrives first, but either starts it.
void LookMirrorTrigger::OnTriggerEnter2D(engine::Collider&) {
    // The second figure to arrive ends here, so it can't start a parallel timeline.
    if (passedTrigger) return;
    if (introMiniTuffin) introMiniTuffin->StopWalking();
    if (introTuffin) introTuffin->StopMoving();
    if (bubble1) bubble1->ShowBubble();
    passedTrigger = true;
    StartRoutine(Event1());
}

// Each step starts the next only after its own wait, so the times add up.
engine::Routine LookMirrorTrigger::Event1() {
    // With the default of 3 s the steps fall at 3, 3.3, 6.3 and 8.3 s after the entry.
    co_await engine::WaitForSeconds{showBubbleTime};
    if (bubble1) bubble1->HideBubble();
    StartRoutine(ShowBubble2());
}

engine::Routine LookMirrorTrigger::ShowBubble2() {
    co_await engine::WaitForSeconds{BUBBLE_GAP};
    if (bubble2) bubble2->ShowBubble();
    if (introMiniTuffin) introMiniTuffin->TurnLeft();
    StartRoutine(HideBubble2());
}

engine::Routine LookMirrorTrigger::HideBubble2() {
    co_await engine::WaitForSeconds{showBubbleTime};
    if (bubble2) bubble2->HideBubble();
    StartRoutine(RestartMoving());
}

engine::Routine LookMirrorTrigger::RestartMoving() {
    co_await engine::WaitForSeconds{RESTART_DELAY};
    // Walk also turns the companion right again, which undoes the TurnLeft of ShowBubble2.
    if (introMiniTuffin) introMiniTuffin->Walk();
    if (introTuffin) introTuffin->ContinueMoving();
}
