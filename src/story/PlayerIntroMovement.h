#pragma once
// The intro hero: walks to the right only, on the raw axes (or the touch
// stick), falls straight down off ledges, and can be held and freed by the
// intro's timeline and the mirror event.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class OnScreenJoystick;
class RigidBody;
}  // namespace engine

class PlayerIntroMovement : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PlayerIntroMovement)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(walkingSpeed, joystickTrimValue, baseCastDist, groundCheckR, groundCheckL)

    static constexpr const char* WALKING = "isWalking";
    static constexpr const char* FALLING = "isFalling";

    engine::Ref<engine::RigidBody> rbd2d;
    float walkingSpeed = 2;  // units per second at full input
    float horizontal = 0;    // this step's input after filtering, 0..1
    float vertical = 0;
    engine::Vec3 baseScale{1, 1, 1};
    bool isMoving = true;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::OnScreenJoystick> joystick;  // touch mode only
    bool isTouchActive = false;
    float joystickTrimValue = 1;  // scene data: weight of the vertical input in the direction test
    float baseCastDist = 0.5f;    // units of the ground casts
    engine::Ref<engine::SceneObject> groundCheckR;
    engine::Ref<engine::SceneObject> groundCheckL;
    bool isGrounded = true;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    void StopMoving();
    void ContinueMoving();
    void IdleAnimation();

    // The intro's input rule: never to the left, then the stronger of the
    // two axes (the vertical one weighted by `trim`) wins.
    static void FilterInput(float& h, float& v, float trim);

private:
    void GroundCheck();
    void SetBool(const char* name, bool value);
};
