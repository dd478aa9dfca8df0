#include "hazards/AutoMove.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"

using engine::Layers;

void AutoMove::Configure(engine::PropReader& r) { ReadFields(r); }

void AutoMove::Awake() {
    baseScale = Owner().LocalScale();
    if (startToRight) facingDirection = RIGHT;
    else SwitchMovingDirection(LEFT);
    rb2d = Owner().GetComponent<engine::RigidBody>();
    animator = Owner().GetComponent<engine::Animator>();
    if (!animator) animator = Owner().GetComponentInChildren<engine::Animator>(true);
    // The first behaviour's text form, as the engine would print it.
    std::string first = Owner().name;
    for (auto& c : Owner().Components())
        if (c->IsBehaviour()) {
            first += std::string(" (") + c->TypeName() + ")";
            break;
        }
    engine::Log::Info(first + " START: " + facingDirection);
}

void AutoMove::FixedUpdate() {
    if (timer <= delayAfterSceneStart) {
        timer += engine::CurrentTime().DeltaTime();
        ChangeAnimationSpeed(0);
        return;
    }
    Move();
}

std::string AutoMove::Opposite(const std::string& direction) {
    if (direction == LEFT) return RIGHT;
    if (direction == RIGHT) return LEFT;
    return "";
}

void AutoMove::SwitchMovingDirection(const std::string& newDirection) {
    engine::Vec3 scale = baseScale;
    if (newDirection == LEFT) scale.x = -scale.x;
    Owner().SetLocalScale(scale);
    facingDirection = newDirection;
}

bool AutoMove::IsGrounded(const engine::SceneObject* groundCheckPos) const {
    if (!groundCheckPos) return false;
    engine::Vec2 p = groundCheckPos->Position().xy();
    engine::Vec2 end{p.x, p.y - baseCastDist};
    return static_cast<bool>(engine::Physics().LineCast(p, end, Layers::MaskOf({"Block", "Solid", "Ground"})));
}

bool AutoMove::IsHittingWall() const {
    if (!castPos) return false;
    engine::Vec2 p = castPos->Position().xy();
    engine::Vec2 end{p.x + (facingDirection == LEFT ? -baseCastDist : baseCastDist), p.y};
    if (engine::Physics().LineCast(p, end, Layers::MaskOf({"Block", "Solid"}))) return true;
    // A spike field is a trigger area; it still counts as a wall ahead.
    return static_cast<bool>(engine::Physics().LineCast(p, end, Layers::MaskOf({"Spike"}), true));
}

bool AutoMove::IsNearEdge() const {
    // Without its probe point (bad data) the creature would turn every step.
    if (!castPos) return false;
    return !IsGrounded(castPos.Get());
}

void AutoMove::ChangeAnimationSpeed(float animSpeed) {
    if (animator) animator->SetFloat(ANIM_SPEED, animSpeed);
}

void AutoMove::FallAnimation() {
    if (animator) animator->SetBool("isFalling", true);
}

void AutoMove::WalkAnimation() {
    if (animator) animator->SetBool("isFalling", false);
}

void AutoMove::Move() {
    if (!rb2d) return;
    const float s = facingDirection == LEFT ? -moveSpeed : moveSpeed;
    const bool middle = IsGrounded(groundCheckPosMiddle.Get());
    const bool behind = IsGrounded(groundCheckPosBehind.Get());
    const float vy = rb2d->Velocity().y;
    if (isStopped) {
        rb2d->SetVelocity({0, 0});
        if (middle && behind) {
            ChangeAnimationSpeed(0);
        } else if (!middle && !behind) {
            ChangeAnimationSpeed(1);
            FallAnimation();
        }
        return;
    }
    if (middle && behind) {
        rb2d->SetVelocity({s, vy});
        ChangeAnimationSpeed(1);
        WalkAnimation();
        TurnCheck();
    } else if (!middle && !behind) {
        FallAnimation();
        rb2d->SetVelocity({0, vy});
    }
    // With one probe on the ground the body keeps its velocity: the creature
    // is stepping over a seam or about to drop.
}

void AutoMove::TurnCheck() {
    if (!IsHittingWall() && !IsNearEdge()) return;
    std::string next = Opposite(facingDirection);
    if (next.empty()) return;
    if (!turnDelay) {
        SwitchMovingDirection(next);
        return;
    }
    StopMoving(turningDelaySeconds);
    StartRoutine(TurningDelay(next));
}

engine::Routine AutoMove::TurningDelay(std::string newDirection) {
    co_await engine::WaitForSeconds{turningDelaySeconds};
    SwitchMovingDirection(newDirection);
}

void AutoMove::StopMoving(float stopTime) {
    isStopped = true;
    if (rb2d) {
        // The engine reads mass when it builds the body; what holds the
        // creature in place is no gravity and no velocity.
        rb2d->mass = 0;
        rb2d->SetGravityScale(0);
        rb2d->SetVelocity({0, 0});
    }
    // A pending turn is cancelled too: on walking again the creature meets
    // the same wall or edge and starts the turn anew.
    StopAllRoutines();
    StartRoutine(RestartMoving(stopTime));
}

engine::Routine AutoMove::RestartMoving(float stopTime) {
    co_await engine::WaitForSeconds{stopTime};
    isStopped = false;
    if (!rb2d) co_return;
    rb2d->mass = 1;
    rb2d->SetGravityScale(1);
    // Unsigned on purpose: the next Move sets the signed walking speed.
    rb2d->SetVelocity({moveSpeed, rb2d->Velocity().y});
}
