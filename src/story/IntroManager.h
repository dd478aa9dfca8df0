#pragma once
// The intro's timeline: the hero obeys input for a second, is held until
// the fifth, then is free; "Fire2" or a held "Cancel" skips to the first
// level at any time.
#include "engine/Behaviour.h"
#include "engine/Ref.h"

class PlayerIntroMovement;
class SceneLoader;

class IntroManager : public engine::Behaviour {
public:
    ENGINE_COMPONENT(IntroManager)

    static constexpr float HOLD_AT = 1;     // seconds of scaled time from the scene start
    static constexpr float RELEASE_AT = 5;

    engine::Ref<PlayerIntroMovement> introTuffin;
    engine::Ref<SceneLoader> sceneLoader;
    bool touchInput = false;

    void Awake() override;
    void Update() override;

private:
    engine::Routine AvoidMoving();
    engine::Routine StartScene();
};
