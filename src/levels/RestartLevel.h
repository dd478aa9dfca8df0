#pragma once
// Reloads the level while the player holds R or the gamepad's restart button.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SceneLoader;
class GamepadDetection;

class RestartLevel : public engine::Behaviour {
public:
    ENGINE_COMPONENT(RestartLevel)

    engine::Ref<SceneLoader> sceneLoader;

    void Awake() override;
    void Update() override;
    // For an on-screen button.
    void ReloadLevel();

private:
    engine::Ref<GamepadDetection> gamepadDetection;
};
