/*
 * Each physics step tests the ground, reads one input source, filters it and picks one movement
 * case, which sets velocity, constraints and animation. StopMoving and ContinueMoving work through
 * isMoving, which the next step reads, so a hold lasts until it is lifted.
 */
#include "story/PlayerIntroMovement.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/OnScreenJoystick.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "player/Player.h"
#include "player/TouchInputController.h"

void PlayerIntroMovement::Configure(engine::PropReader& r) { ReadFields(r); }

void PlayerIntroMovement::Awake() {
    engine::Log::Info("Player Script starting");
    rbd2d = Owner().GetComponent<engine::RigidBody>();
    animator = Owner().GetComponent<engine::Animator>();
    baseScale = Owner().LocalScale();
}

// After every object woke: the touch layer is added while the scene wakes.
void PlayerIntroMovement::Start() {
    if (auto* touch = engine::Scenes().Active().FindObjectOfType<TouchInputController>()) {
        joystick = touch->Joystick();
        isTouchActive = joystick != nullptr;
    }
}

// Left input is cut to 0 before the axes are compared, so it can't outweigh the vertical one: (-1,
// 0.5) reaches TrimAxes as (0, 0.5).
void PlayerIntroMovement::FilterInput(float& h, float& v, float trim) {
    if (h < 0) h = 0;
    Player::TrimAxes(h, v, trim);
}

void PlayerIntroMovement::GroundCheck() {
    const auto ground = engine::Layers::MaskOf({"Ground"});
    bool hit = false;
    // One hit is enough, so the hero stays grounded with one point over a ledge. If neither point
    // is set, it counts as airborne.
    for (auto& point : {groundCheckR, groundCheckL}) {
        if (!point || hit) continue;
        const engine::Vec2 p = point->Position().xy();
        hit = static_cast<bool>(engine::Physics().LineCast(p, {p.x, p.y - baseCastDist}, ground));
    }
    isGrounded = hit;
    if (hit) SetBool(FALLING, false);
}

void PlayerIntroMovement::FixedUpdate() {
    GroundCheck();
    const bool stick = isTouchActive && joystick;
    float h = stick ? joystick->Horizontal() : engine::Input().GetAxisRaw("Horizontal");
    float v = stick ? joystick->Vertical() : engine::Input().GetAxisRaw("Vertical");
    FilterInput(h, v, joystickTrimValue);
    horizontal = h;
    vertical = v;
    if (!rbd2d) return;
    const engine::Vec2 velocity = rbd2d->Velocity();
    // The order matters: airborne comes before held, so a held hero still falls, and held comes
    // before input. The empty held case keeps input from overriding the stop.
    if (!isGrounded) {
        rbd2d->SetVelocity({0, velocity.y});
        rbd2d->SetConstraints(true);
        SetBool(WALKING, false);
        SetBool(FALLING, true);
    } else if (!isMoving) {
    } else if (horizontal != 0) {
        Owner().SetLocalScale(baseScale);
        rbd2d->SetConstraints(false);
        // Half input at the default speed gives 2 * 0.5 = 1 unit per second; the vertical speed is
        // passed through unchanged.
        rbd2d->SetVelocity({walkingSpeed * horizontal, velocity.y});
        SetBool(WALKING, true);
    } else {
        rbd2d->SetVelocity({0, velocity.y});
        rbd2d->SetConstraints(true);
        SetBool(WALKING, false);
    }
}

void PlayerIntroMovement::StopMoving() {
    isMoving = false;
    if (rbd2d) rbd2d->SetVelocity({0, 0});
    SetBool(WALKING, false);
}

void PlayerIntroMovement::ContinueMoving() { isMoving = true; }

// Clears only the animation flag and leaves the velocity alone. The next walking step sets the
// flag again, so a caller has to repeat this to keep it off.
void PlayerIntroMovement::IdleAnimation() { SetBool(WALKING, false); }

void PlayerIntroMovement::SetBool(const char* name, bool value) {
    if (animator) animator->SetBool(name, value);
}
