/*
 * A puppet for other scripts: its methods set facing, animation and velocity at once, and nothing
 * here runs per frame. Facing is a mirrored x scale, worked out from the baseScale that Awake
 * stores.
 */
#include "story/IntroMiniTuffin.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"

void IntroMiniTuffin::Awake() {
    animator = Owner().GetComponent<engine::Animator>();
    rgb2d = Owner().GetComponent<engine::RigidBody>();
    // Has to come before TurnLeft, which computes its scale from this value.
    baseScale = Owner().LocalScale();
    TurnLeft();
    if (animator) animator->Play("MiniTuffin_Idle");
}

// Uses the stored scale, not the current one, so a repeated call doesn't flip back: a base x of 1
// gives -1 each time.
void IntroMiniTuffin::TurnLeft() { Owner().SetLocalScale({-baseScale.x, baseScale.y, baseScale.z}); }

void IntroMiniTuffin::TurnRight() { Owner().SetLocalScale(baseScale); }

void IntroMiniTuffin::Wave() {
    if (animator) animator->Play("MiniTuffin_Wave");
}

void IntroMiniTuffin::Walk() {
    TurnRight();
    if (animator) {
        animator->SetBool("doWalk", true);
        animator->SetFloat("animSpeed", WALK_ANIM_SPEED);
    }
    // Set once: the body keeps this speed until something stops it.
    if (rgb2d) rgb2d->SetVelocity({WALK_SPEED, 0});
}

void IntroMiniTuffin::StopWalking() {
    if (animator) {
        animator->SetBool("doWalk", false);
        animator->SetBool("doIdle", true);
    }
    if (rgb2d) rgb2d->SetVelocity({0, 0});
}
