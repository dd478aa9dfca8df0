#pragma once
// The hero: walks, climbs ladders, falls straight down, looks up and down
// and punches in three directions. All movement runs in the physics step.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class RigidBody;
class SceneObject;
}  // namespace engine
class SceneLoader;
class SFXManager;
class LevelController;
class Punch;
class TouchInputController;
namespace engine {
class OnScreenJoystick;
}

class Player : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Player)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(walkingSpeed, joystickTrimValue, climbingSpeed, baseCastDist, groundCheckR, groundCheckL, VFX_ParticlesDie,
                  playerLight)

    static constexpr const char* RIGHT = "right";
    static constexpr const char* LEFT = "left";
    static constexpr const char* WALKING = "isWalking";
    static constexpr const char* FALLING = "isFalling";
    static constexpr const char* CLIMBING = "isClimbing";
    static constexpr const char* LOOKUP = "isLookingUp";
    static constexpr const char* LOOKDOWN = "isLookingDown";
    static constexpr const char* PUNCH_FRONT = "doPunchFront";
    static constexpr const char* PUNCH_ABOVE = "doPunchAbove";
    static constexpr const char* PUNCH_DOWN = "doPunchDown";
    static constexpr const char* ANIM_SPEED = "animSpeed";

    engine::Ref<SceneLoader> sceneLoader;
    engine::Ref<SFXManager> sfxManager;
    engine::Ref<LevelController> levelController;
    bool died = false;
    engine::Ref<engine::RigidBody> rbd2d;
    float walkingSpeed = 2;  // units per second at full deflection
    float horizontal = 0;
    float vertical = 0;
    engine::Vec3 baseScale = engine::Vec3::One();
    std::string facingDirection = RIGHT;
    bool isHittingWall = false;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::OnScreenJoystick> joystick;  // the touch layer's stick, when the scene has one
    engine::Ref<TouchInputController> touchInputController;
    bool isTouchActive = false;
    bool touchPunchHeld = false;                       // the touch punch button (or Space) is held
    float joystickTrimValue = 1;                       // weight of the vertical axis in the axis choice
    std::vector<engine::Ref<::Punch>> punchPositions;  // 0 above, 1 front, 2 below
    bool isPunching = false;
    float punchTime = 0;  // seconds of the current punch lock
    int punchIndex = 0;
    bool isPunchPressed = false;
    float climbingSpeed = 2;
    bool isLadder = true;
    float baseCastDist = 0.5f;
    engine::Ref<engine::SceneObject> groundCheckR;
    engine::Ref<engine::SceneObject> groundCheckL;
    bool isGrounded = true;
    std::string VFX_ParticlesDie;  // template of the death burst
    engine::Ref<engine::SceneObject> playerLight;

    void Awake() override;
    void FixedUpdate() override;

    void Die();
    void Punch();
    void Shift();
    void SetPunchTime(float seconds) { punchTime = seconds; }
    void SetTouchPunchActive();
    void SetTouchPunchInactive();
    void SetIsHittingWall(bool value) { isHittingWall = value; }

    // The axis rule: the weaker axis (vertical weighted by the trim) is
    // zeroed; a tie keeps both.
    // Touch controls are in the scene and on screen (hidden while a gamepad
    // is in use, when the hero reads the pad instead).
    bool TouchControlsInUse() const;
    static void TrimAxes(float& horizontal, float& vertical, float trim);
    // The punch zone for the held direction and facing, or -1 for none.
    static int PunchDirection(float horizontal, float vertical, const std::string& facing);

    void LadderCheck();
    void GroundCheck();
    bool RestsOnAnEdge() const;
    void GetAxesInput();
    void GetPunchInput();
    void MovePlayer();
    void LookUpDownAnimation();
    void PlayerPunch();
    void SelectPunchDirection();
    void PreparePunch();

private:
    void Face(float h);
    void Walk();
    void Halt();
    void SetBool(const char* name, bool value);
    void SetFloat(const char* name, float value);
    engine::Routine WaitForNextPunch();
    engine::Routine WaitForGameOver(float waitTime);
};
