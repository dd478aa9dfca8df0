/*
 * Shows the bubble when the hero enters and hides it after a wait. Entries don't extend a running
 * wait: with the default 2 s, entries at 0 and 1 s hide at 2 and 3 s.
 */
#include "story/ShowSpeechBubble.h"

#include "engine/core/Data.h"
#include "engine/physics/Physics.h"
#include "story/SpeechBubble.h"

void ShowSpeechBubble::Configure(engine::PropReader& r) { ReadFields(r); }

void ShowSpeechBubble::OnTriggerEnter2D(engine::Collider& other) {
    if (!bubble || !other.Owner().CompareTag("Player")) return;
    bubble->ShowBubble();
    StartRoutine(HideLater());
}

engine::Routine ShowSpeechBubble::HideLater() {
    co_await engine::WaitForSeconds{bubbleShowTime};
    if (bubble) bubble->HideBubble();
}
