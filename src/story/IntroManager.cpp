#include "story/IntroManager.h"

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "levels/SceneLoader.h"
#include "story/PlayerIntroMovement.h"

void IntroManager::Awake() {
    introTuffin = engine::Scenes().Active().FindObjectOfType<PlayerIntroMovement>();
    sceneLoader = engine::Scenes().Active().FindObjectOfType<SceneLoader>();
    // Both waits count from the scene start.
    StartRoutine(AvoidMoving());
    StartRoutine(StartScene());
}

void IntroManager::Update() {
    if (engine::Input().GetButtonDown("Fire2") || engine::Input().GetButton("Cancel"))
        if (sceneLoader) sceneLoader->LoadFirstLevel();
}

engine::Routine IntroManager::AvoidMoving() {
    co_await engine::WaitForSeconds{HOLD_AT};
    if (introTuffin) introTuffin->StopMoving();
}

engine::Routine IntroManager::StartScene() {
    co_await engine::WaitForSeconds{RELEASE_AT};
    if (introTuffin) introTuffin->ContinueMoving();
}
