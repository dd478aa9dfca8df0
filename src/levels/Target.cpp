/*
 * Decides the level from the goal's side: a player's touch reports the win to the LevelController,
 * while Die hides the creature, plays its burst and reloads the scene afterwards. The died flag
 * closes both ways, so a dead goal cannot be won or killed again.
 */
#include "levels/Target.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "levels/LevelController.h"
#include "levels/SceneLoader.h"
#include "player/Player.h"

void Target::Configure(engine::PropReader& r) { ReadFields(r); }

void Target::Awake() {
    engine::Scene& scene = engine::Scenes().Active();
    levelController = scene.FindObjectOfType<LevelController>();
    sceneLoader = scene.FindObjectOfType<SceneLoader>();
    sFXManager = scene.FindObjectOfType<SFXManager>();
}

void Target::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.collider || died) return;
    if (collision.collider->Owner().GetComponent<Player>() && levelController) levelController->LevelComplete();
}

void Target::Die() {
    // A death after the win would reload the level and lose the result.
    if (died || (levelController && levelController->levelCompleted)) return;
    // Set before the wait, so a second hit meanwhile cannot start another burst and reload.
    died = true;
    if (auto* sprite = Owner().GetComponentInChildren<engine::Sprite>(true)) sprite->SetEnabled(false);
    // The object itself is kept, since this behaviour's routine still has to reload the level.
    for (auto* c : Owner().GetComponents<engine::Collider>()) c->SetEnabled(false);
    if (sFXManager) sFXManager->PlaySound_PlayerDie();
    engine::SceneObject* burst = dieVFX.empty() ? nullptr : engine::Scenes().Instantiate(dieVFX, Owner().Position());
    auto* ps = burst ? burst->GetComponentInChildren<engine::ParticleSystem>() : nullptr;
    // A crushed creature's burst would hit the block that crushed it.
    if (ps && collisionStuck) ps->collisions = false;
    if (targetLight) targetLight->SetActive(false);
    // Lets the last particle live out: a duration of 1 and a longest lifetime of 0.5 give 1.5
    // seconds. Without a burst the wait is 0.
    float waitTime = ps ? ps->duration + ps->MaxStartLifetime() : 0;
    StartRoutine(WaitForGameOver(waitTime));
}

engine::Routine Target::WaitForGameOver(float waitTime) {
    co_await engine::WaitForSeconds{waitTime};
    if (sceneLoader) sceneLoader->RestartScene();
}
