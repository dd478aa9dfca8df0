/*
 * Awake stores the label's opacity and makes the label transparent; the player's first entry fades
 * it back to that opacity, and an exit may fade it to zero. Nothing here clears textDisplayed, so
 * a text hidden by an exit stays hidden on later entries.
 */
#include "story/TriggerFadeText.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/TextLabel.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "hud/AlphaFade.h"

void TriggerFadeText::Configure(engine::PropReader& r) { ReadFields(r); }

void TriggerFadeText::Awake() {
    sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
    if (!storyText) storyText = Owner().GetComponent<engine::TextLabel>();
    if (!storyText) return;
    // Read before the alpha is zeroed, or the fade-in would end at 0.
    baseAlpha = storyText->color.a;
    storyText->color.a = 0;
}

void TriggerFadeText::OnTriggerEnter2D(engine::Collider& other) {
    if (textDisplayed || !other.Owner().CompareTag("Player")) return;
    textDisplayed = true;
    if (sFXManager) sFXManager->PlaySound_Notification();
    ShowStoryText();
}

void TriggerFadeText::OnTriggerExit2D(engine::Collider& other) {
    if (fadeOut && other.Owner().CompareTag("Player")) HideStoryText();
}

void TriggerFadeText::ShowStoryText() {
    if (storyText) hud::FadeAlpha(*storyText, storyText->color, baseAlpha, tweenDuration, engine::Ease::InSine);
}

void TriggerFadeText::HideStoryText() {
    if (storyText) hud::FadeAlpha(*storyText, storyText->color, 0, tweenDuration, engine::Ease::OutSine);
}
