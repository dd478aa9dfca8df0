#pragma once
// A creature that walks left and right on its own: constant speed on the
// ground, a turn at walls, spikes and edges, a straight fall when the ground
// goes, and a pause when the hero punches or shifts. Runs in the physics
// step and drives the creature's rigid body directly.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class RigidBody;
class SceneObject;
}  // namespace engine

class AutoMove : public engine::Behaviour {
public:
    ENGINE_COMPONENT(AutoMove)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(moveSpeed, castPos, groundCheckPosMiddle, groundCheckPosBehind, baseCastDist, startToRight, turningDelaySeconds,
                  turnDelay, delayAfterSceneStart)

    static constexpr const char* LEFT = "left";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* ANIM_SPEED = "animSpeed";

    engine::Ref<engine::RigidBody> rb2d;
    float moveSpeed = 1;  // units per second
    // Probe points, children of the creature: they swap sides when it flips.
    engine::Ref<engine::SceneObject> castPos;
    engine::Ref<engine::SceneObject> groundCheckPosMiddle;
    engine::Ref<engine::SceneObject> groundCheckPosBehind;
    float baseCastDist = 0.2f;  // units, length of every probe cast
    bool startToRight = true;
    float turningDelaySeconds = 0.2f;  // scaled seconds of the pause before a turn
    bool turnDelay = true;
    std::string facingDirection;
    bool isStopped = false;
    float timer = 0;  // scaled seconds since the scene started, until the start delay has passed
    float delayAfterSceneStart = 0.2f;
    engine::Vec3 baseScale = engine::Vec3::One();

    void Awake() override;
    void FixedUpdate() override;

    void StopMoving(float stopTime);
    void SwitchMovingDirection(const std::string& newDirection);
    bool IsGrounded(const engine::SceneObject* groundCheckPos) const;
    bool IsHittingWall() const;
    bool IsNearEdge() const;
    void ChangeAnimationSpeed(float animSpeed);
    void FallAnimation();
    void WalkAnimation();
    void Move();

    // "left" <-> "right"; any other text has no opposite ("").
    static std::string Opposite(const std::string& direction);

private:
    engine::Routine TurningDelay(std::string newDirection);
    engine::Routine RestartMoving(float stopTime);
    void TurnCheck();

    engine::Ref<engine::Animator> animator;  // optional
};
