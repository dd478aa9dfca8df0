#include "levels/RestartLevel.h"

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "levels/SceneLoader.h"
#include "platform/GamepadDetection.h"

void RestartLevel::Awake() {
    sceneLoader = Owner().GetComponent<SceneLoader>();
    gamepadDetection = engine::Scenes().Active().FindObjectOfType<GamepadDetection>();
    // Holding them keeps reloading, also in the freshly loaded level.
    engine::Input().KeepAcrossScenes({"R"}, {"Restart"});
}

void RestartLevel::Update() {
    if (!sceneLoader) return;
    // Held, not newly pressed: holding keeps reloading.
    if (engine::Input().GetKey("R")) sceneLoader->RestartScene();
    // Needs a GamepadDetection in the scene that reports a gamepad as enabled.
    if (gamepadDetection && gamepadDetection->gamepadEnabled && engine::Input().GetButton("Restart")) sceneLoader->RestartScene();
}

void RestartLevel::ReloadLevel() {
    if (sceneLoader) sceneLoader->RestartScene();
}
