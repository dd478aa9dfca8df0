#pragma once
// The intro's timeline: the hero obeys input for a second, is held until
// the fifth, then is free; "Fire2" or a held "Cancel" skips to the first
// level at any time (so does the touch layer's Skip button). With touch controls the stick waits below the screen
// and slides into its place when the hero is freed.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class OnScreenJoystick;
}
class PlayerIntroMovement;
class SceneLoader;

class IntroManager : public engine::Behaviour {
public:
    ENGINE_COMPONENT(IntroManager)

    static constexpr float HOLD_AT = 1;  // seconds of scaled time from the scene start
    static constexpr float RELEASE_AT = 5;
    static constexpr float JOYSTICK_SLIDE_SECONDS = 0.5f;

    engine::Ref<engine::OnScreenJoystick> joystick;  // found in touch mode only
    engine::Vec3 targetPos;                          // the stick's place from the scene
    engine::Ref<PlayerIntroMovement> introTuffin;
    bool touchInput = false;
    engine::Vec2 joystickStartOffset{0, -600};  // canvas units from its place to where it waits
    engine::Ref<SceneLoader> sceneLoader;

    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(joystickStartOffset)
    void Awake() override;
    void Start() override;
    void Update() override;

    void ShowJoystick();
    // To the first level at once.
    void Skip();

private:
    engine::Routine AvoidMoving();
    engine::Routine StartScene();
};
