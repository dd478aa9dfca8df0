/*
 * Starts the companion's wave and bubble when the player enters and ends both at the first exit,
 * after which passedTrigger turns both handlers into no-ops.
 */
#include "story/WaveTrigger.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "story/IntroMiniTuffin.h"
#include "story/SpeechBubble.h"

void WaveTrigger::Configure(engine::PropReader& r) { ReadFields(r); }

void WaveTrigger::Awake() { miniTuffin = engine::Scenes().Active().FindObjectOfType<IntroMiniTuffin>(); }

void WaveTrigger::OnTriggerEnter2D(engine::Collider& other) {
    // Entering again before that first exit starts the wave and bubble anew.
    if (passedTrigger || !other.Owner().CompareTag("Player")) return;
    if (miniTuffin) miniTuffin->Wave();
    if (bubble) bubble->ShowBubble();
}

// Any collider's exit counts, as the area only ever meets the hero.
void WaveTrigger::OnTriggerExit2D(engine::Collider&) {
    if (passedTrigger) return;
    if (miniTuffin) miniTuffin->Walk();
    if (bubble) bubble->HideBubble();
    passedTrigger = true;
}
