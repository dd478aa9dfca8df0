/*
 * Shows a hint when the hero enters the trigger and hides it again on a timer. Awake stores the
 * text's opacity and makes the parts transparent; entering fades them up to that opacity and
 * starts the routine that later fades them out. The visibility flag links both halves, keeping one
 * hide timer per showing.
 */
#include "hud/DisplayInstruction.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/interface/TextLabel.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "hud/AlphaFade.h"

void DisplayInstruction::Configure(engine::PropReader& r) { ReadFields(r); }

void DisplayInstruction::Awake() {
    sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
    if (!instructionText) {
        engine::Log::Error("DisplayInstruction on '" + Owner().name + "' has no instructionText");
        return;
    }
    // Must be read before the alpha is zeroed, or every fade-in would end at 0.
    baseAlpha = instructionText->color.a;
    instructionText->color.a = 0;
    if (instructionSprite) instructionSprite->color.a = 0;
    if (instructionKey) instructionKey->color.a = 0;
}

void DisplayInstruction::OnTriggerEnter2D(engine::Collider& other) {
    if (instructionIsVisible || !other.Owner().CompareTag("Player")) return;
    ShowInstruction();
    StartRoutine(HideInstructionWithDelay());
}

void DisplayInstruction::ShowInstruction() {
    if (sFXManager) sFXManager->PlaySound_Notification();
    if (instructionText) hud::FadeAlpha(*instructionText, instructionText->color, baseAlpha, tweenDuration, engine::Ease::InSine);
    if (instructionSprite)
        hud::FadeAlpha(*instructionSprite, instructionSprite->color, baseAlpha, tweenDuration, engine::Ease::InSine);
    if (instructionKey) hud::FadeAlpha(*instructionKey, instructionKey->color, baseAlpha, tweenDuration, engine::Ease::InSine);
    // Set as the fade starts, so a re-entry during it starts no second timer.
    instructionIsVisible = true;
}

engine::Routine DisplayInstruction::HideInstructionWithDelay() {
    // With the defaults, the fade-in ends at 0.5 seconds, the fade-out starts at 3 and ends at
    // 3.5.
    co_await engine::WaitForSeconds{hideDelay};
    HideInstruction();
}

void DisplayInstruction::HideInstruction() {
    if (instructionText) hud::FadeAlpha(*instructionText, instructionText->color, 0, tweenDuration, engine::Ease::OutSine);
    if (instructionSprite) hud::FadeAlpha(*instructionSprite, instructionSprite->color, 0, tweenDuration, engine::Ease::OutSine);
    if (instructionKey) hud::FadeAlpha(*instructionKey, instructionKey->color, 0, tweenDuration, engine::Ease::OutSine);
    // Cleared while the fade-out still runs: a new entry then fades back in from the current
    // opacity.
    instructionIsVisible = false;
}
