/*
 * Runs the splash on three separate waits, two for sounds and one for loading the main menu. Start
 * launches them together, so each delay counts from there and not from the step before.
 */
#include "story/SplashController.h"

#include "engine/audio/Audio.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "levels/SceneLoader.h"

void SplashController::Configure(engine::PropReader& r) { ReadFields(r); }

void SplashController::Awake() {
    sceneLoader = engine::Scenes().Active().FindObjectOfType<SceneLoader>();
    engine::App().ShowCursor(false);
}

void SplashController::Start() {
    StartRoutine(PlaySound1());
    StartRoutine(PlaySound2());
    StartRoutine(LoadStartMenu());
}

engine::Routine SplashController::PlaySound1() {
    co_await engine::WaitForSeconds{playSound1Delay};
    if (sound1) sound1->Play();
}

engine::Routine SplashController::PlaySound2() {
    co_await engine::WaitForSeconds{playSound2Delay};
    if (sound2) sound2->Play();
}

engine::Routine SplashController::LoadStartMenu() {
    // This delay has to be longer than both sound delays if both sounds are to start before the
    // menu loads.
    co_await engine::WaitForSeconds{loadStartScreenDelay};
    if (sceneLoader) sceneLoader->LoadMainMenu();
}
