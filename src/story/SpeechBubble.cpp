/*
 * Switches the picture object on and off around a scale punch. Showing activates it at once, while
 * hiding deactivates it only when the shrinking punch completes, 0.2 s after the call.
 */
#include "story/SpeechBubble.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

void SpeechBubble::Configure(engine::PropReader& r) { ReadFields(r); }

void SpeechBubble::Awake() {
    sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
    if (bubble) bubble->SetActive(false);
}

void SpeechBubble::ShowBubble() {
    if (!bubble) return;
    bubble->SetActive(true);
    if (sFXManager) sFXManager->PlaySound_Bubble();
    engine::Tweens().PunchScale(*bubble, {PUNCH, PUNCH, PUNCH}, PUNCH_SECONDS, 10, 1);
}

void SpeechBubble::HideBubble() {
    if (!bubble) return;
    bubbleTween.Kill();
    // The callback holds its own reference and tests it, so it doesn't need this behaviour's
    // fields when the punch ends.
    engine::Ref<engine::SceneObject> target = bubble;
    bubbleTween = engine::Tweens().PunchScale(*bubble, {-PUNCH, -PUNCH, -PUNCH}, PUNCH_SECONDS, 10, 1).OnComplete([target] {
        if (target) target->SetActive(false);
    });
}
