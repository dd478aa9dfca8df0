/*
 * Runs the ending as a chain that one collision starts: the contact handler fires the immediate
 * effects and starts ShowPanel, which waits, reveals the closing screen and then starts
 * BackToMainMenu. touchedTuffin guards the entry to the chain. The references are tested right
 * before use, so a missing one skips its own step and the rest goes on.
 */
#include "story/EndCollision.h"

#include "audio/SFXManager.h"
#include "audio/StoryMusic.h"
#include "effects/FadeEffect.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"

void EndCollision::Configure(engine::PropReader& r) { ReadFields(r); }

void EndCollision::Awake() {
    // Both usually live in templates of the scene, so the scene's own are the fallback.
    if (!sFXManager) sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
    if (!music) music = engine::Scenes().Active().FindObjectOfType<StoryMusic>();
}

void EndCollision::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (touchedTuffin || !collision.collider) return;
    engine::SceneObject& hero = collision.collider->Owner();
    if (!hero.CompareTag("Player")) return;
    // Nothing here clears this again, so a further contact during the waits returns at the first
    // test.
    touchedTuffin = true;
    if (!heart.empty()) engine::Scenes().Instantiate(heart, Owner().Position());
    if (sFXManager) sFXManager->PlaySound_Win();
    if (auto* fade = hero.GetComponent<FadeEffect>()) fade->FadeOut();
    if (auto* fade = Owner().GetComponent<FadeEffect>()) fade->FadeOut();
    StartRoutine(ShowPanel());
}

engine::Routine EndCollision::ShowPanel() {
    co_await engine::WaitForSeconds{endGameDelay};
    if (whiteScreen) whiteScreen->SetActive(true);
    if (text) text->SetActive(true);
    if (sFXManager) sFXManager->PlaySound_End();
    if (music) music->FadeMusicOut();
    // The second wait begins only now, so the delays add up: 2 + 5 = 7 s from touch to scene
    // change by default.
    StartRoutine(BackToMainMenu(static_cast<float>(secondsToMainMenu)));
}

engine::Routine EndCollision::BackToMainMenu(float delay) {
    co_await engine::WaitForSeconds{delay};
    engine::Scenes().LoadScene(EndSceneName);
}
