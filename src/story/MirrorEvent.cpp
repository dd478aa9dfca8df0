/*
 * Sorts what enters by tag: "Target" and "Player" both go through Vanish, "Player" also starts the
 * delayed level load, and other tags are ignored. A missing sound manager, effect or feedback
 * skips only its own part of the vanishing.
 */
#include "story/MirrorEvent.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/FeedbackPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"
#include "levels/SceneLoader.h"
#include "story/IntroMiniTuffin.h"
#include "story/PlayerIntroMovement.h"

void MirrorEvent::Configure(engine::PropReader& r) { ReadFields(r); }

void MirrorEvent::Awake() {
    engine::Scene& scene = engine::Scenes().Active();
    sceneLoader = scene.FindObjectOfType<SceneLoader>();
    sFXManager = scene.FindObjectOfType<SFXManager>();
    introMiniTuffin = scene.FindObjectOfType<IntroMiniTuffin>();
    introTuffin = scene.FindObjectOfType<PlayerIntroMovement>();
}

void MirrorEvent::OnTriggerEnter2D(engine::Collider& other) {
    engine::SceneObject& figure = other.Owner();
    if (figure.CompareTag("Target")) {
        Vanish(figure);
    } else if (figure.CompareTag("Player")) {
        Vanish(figure);
        // The wait is started on this behaviour and not on the hero, whose object Vanish has just
        // switched off.
        StartRoutine(LoadFirstLevel());
    }
}

// The figure that entered, not the mirror's centre, is where the effect goes.
void MirrorEvent::Vanish(engine::SceneObject& figure) {
    if (sFXManager) sFXManager->PlaySound_Pop0();
    if (!vfx_SpawnMiniTuffin.empty()) engine::Scenes().Instantiate(vfx_SpawnMiniTuffin, figure.Position());
    if (feedbackHeartBreak) feedbackHeartBreak->PlayFeedbacks();
    // The figure is deactivated, not destroyed, so it stays in the scene as an inactive object.
    figure.SetActive(false);
}

engine::Routine MirrorEvent::LoadFirstLevel() {
    co_await engine::WaitForSeconds{delayLoadFirstLevel};
    if (sceneLoader) sceneLoader->LoadFirstLevel();
}
