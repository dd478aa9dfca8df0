#pragma once
// The intro's companion: faces the hero at first, waves, and walks off to
// the right when the triggers tell it to. It does nothing on its own.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class RigidBody;
}  // namespace engine

class IntroMiniTuffin : public engine::Behaviour {
public:
    ENGINE_COMPONENT(IntroMiniTuffin)

    static constexpr float WALK_SPEED = 1.5f;  // units per second
    static constexpr float WALK_ANIM_SPEED = 1.3f;

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::RigidBody> rgb2d;
    engine::Vec3 baseScale{1, 1, 1};

    void Awake() override;

    void TurnLeft();
    void TurnRight();
    void Wave();
    void Walk();
    void StopWalking();
};
