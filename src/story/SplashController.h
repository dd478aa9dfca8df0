#pragma once
// The opening scene: hides the cursor (the scene's CursorVisibility shows
// it again when the mouse moves), plays two sounds after their delays and
// loads the start screen after a third.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}
class SceneLoader;

class SplashController : public engine::Behaviour {
public:
    ENGINE_COMPONENT(SplashController)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(loadStartScreenDelay, playSound1Delay, playSound2Delay, sound1, sound2)

    float loadStartScreenDelay = 0;  // seconds from scene start
    float playSound1Delay = 0;
    float playSound2Delay = 0;
    engine::Ref<engine::AudioSource> sound1;
    engine::Ref<engine::AudioSource> sound2;
    engine::Ref<SceneLoader> sceneLoader;

    void Awake() override;
    void Start() override;

private:
    engine::Routine PlaySound1();
    engine::Routine PlaySound2();
    engine::Routine LoadStartMenu();
};
