/*
 * Drives the hero in fixed steps: contact with ladder and ground is sensed first, input is then
 * reduced to two axes and a punch flag, and these decide velocity, gravity, the x lock and
 * animator flags. A punch begins by activating one of the child punch zones, while Punch and Shift
 * start the animation and the busy time that a coroutine ends. Dying hides the hero, waits for the
 * particle burst and then asks the scene loader for a restart. The steps share member fields, so
 * each relies on those before it having run in the same tick.
 */
#include "player/Player.h"

#include <cmath>

#include "audio/SFXManager.h"
#include "engine/core/Application.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/OnScreenJoystick.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "levels/LevelController.h"
#include "levels/SceneLoader.h"
#include "player/PlayerSpecials.h"
#include "player/Punch.h"
#include "player/TouchInputController.h"

using engine::Layers;
using engine::Log;

void Player::Configure(engine::PropReader& r) { ReadFields(r); }

void Player::Awake() {
    Log::Info("Player Script starting");
    engine::Scene& scene = engine::Scenes().Active();
    sceneLoader = scene.FindObjectOfType<SceneLoader>();
    sfxManager = scene.FindObjectOfType<SFXManager>();
    levelController = scene.FindObjectOfType<LevelController>();
    rbd2d = Owner().GetComponent<engine::RigidBody>();
    punchPositions.clear();
    // The order of the child zones matters: PunchDirection's result indexes this list, so the
    // zones must come as above, front, down. Inactive children are included.
    for (::Punch* p : Owner().GetComponentsInChildren<::Punch>(true)) punchPositions.emplace_back(p);
    animator = Owner().GetComponentInChildren<engine::Animator>(true);
    baseScale = Owner().LocalScale();
    facingDirection = RIGHT;
    touchInputController = scene.FindObjectOfType<TouchInputController>();
    if (touchInputController) {
        joystick = touchInputController->Joystick();
        isTouchActive = true;
        if (levelController) levelController->SetTouchInput(true);
    }
}

void Player::FixedUpdate() {
    // Won: the fade-out has frozen the body, and the steps below would free it.
    if (levelController && levelController->levelCompleted) return;
    // Sensing comes before input and movement, so MovePlayer picks its branch from this tick's
    // contacts. PlayerPunch runs last, when a pressed punch has already halted a hero standing on
    // the ground.
    LadderCheck();
    GroundCheck();
    GetAxesInput();
    GetPunchInput();
    MovePlayer();
    LookUpDownAnimation();
    PlayerPunch();
}

void Player::SetBool(const char* name, bool value) {
    if (animator) animator->SetBool(name, value);
}

void Player::SetFloat(const char* name, float value) {
    if (animator) animator->SetFloat(name, value);
}

void Player::LadderCheck() {
    auto* collider = Owner().GetComponent<engine::Collider>();
    isLadder = collider && collider->IsTouchingLayers(Layers::MaskOf({"Climbing"}));
}

// Casts a short line down from each foot point and stops at the first hit, so one foot on a block
// is enough to stand. A foot point that isn't set is skipped; with neither set the hero counts as
// airborne.
void Player::GroundCheck() {
    bool hit = false;
    const Layers::Mask ground = Layers::MaskOf({"Ground", "Block", "Solid"});
    for (auto& point : {groundCheckR, groundCheckL}) {
        if (!point || hit) continue;
        engine::Vec2 p = point->Position().xy();
        hit = static_cast<bool>(engine::Physics().LineCast(p, {p.x, p.y - baseCastDist}, ground));
    }
    isGrounded = hit;
    if (hit) SetBool(FALLING, false);
}

// Tests the whole collider, unlike the two foot lines of GroundCheck, so it can be true while
// isGrounded is false.
bool Player::RestsOnAnEdge() const {
    auto* collider = Owner().GetComponent<engine::Collider>();
    return collider && collider->IsTouchingLayers(Layers::MaskOf({"Ground", "Block", "Solid"}));
}

void Player::TrimAxes(float& h, float& v, float trim) {
    float ah = std::fabs(h), t = std::fabs(v) * trim;
    if (ah > t) v = 0;
    else if (ah < t) h = 0;
}

// If the controller reference is gone after touch was activated, touch still counts as in use.
bool Player::TouchControlsInUse() const {
    return isTouchActive && (!touchInputController || touchInputController->ControlsShown());
}

void Player::GetAxesInput() {
    const bool touch = TouchControlsInUse();
    const bool keys = !touch || engine::App().inputBesideTouch;
    horizontal = keys ? engine::Input().GetAxisRaw("Horizontal") : 0;
    vertical = keys ? engine::Input().GetAxisRaw("Vertical") : 0;
    // The stick leads while it is pushed; a keyboard beside the touch
    // controls steers while it is idle.
    if (touch && joystick && (!keys || joystick->Horizontal() != 0 || joystick->Vertical() != 0)) {
        horizontal = joystick->Horizontal();
        vertical = joystick->Vertical();
    }
    TrimAxes(horizontal, vertical, joystickTrimValue);
}

void Player::GetPunchInput() {
    const bool touch = TouchControlsInUse();
    const bool fire = (!touch || engine::App().inputBesideTouch) && engine::Input().GetButton("Fire1");
    // Rebuilt every tick, so a held touch button must be remembered in touchPunchHeld;
    // isPunchPressed alone would be overwritten here.
    isPunchPressed = touch ? touchPunchHeld || fire : fire;
}

void Player::Face(float h) {
    if (h < 0) {
        facingDirection = LEFT;
        // Built from the scale stored in Awake, not by negating the current one, so repeated calls
        // in the same direction don't flip the hero back.
        Owner().SetLocalScale({-baseScale.x, baseScale.y, baseScale.z});
    } else {
        facingDirection = RIGHT;
        Owner().SetLocalScale(baseScale);
    }
}

void Player::Walk() {
    rbd2d->SetConstraints(false);
    rbd2d->SetVelocity({walkingSpeed * horizontal, rbd2d->Velocity().y});
}

void Player::Halt() {
    rbd2d->SetVelocity({0, rbd2d->Velocity().y});
    rbd2d->SetConstraints(true);
}

void Player::MovePlayer() {
    if (!rbd2d) return;
    // A held punch button counts as busy even before a punch starts. While busy, Face isn't
    // called, so the hero keeps the side he was facing.
    bool busy = isPunching || isPunchPressed;
    auto walkOrHalt = [&] {
        // Busy on the ground stands still: nothing brakes the body (colliders
        // have no friction), so a kept walking speed would glide on.
        if (busy) {
            Halt();
            SetBool(WALKING, false);
        } else if (horizontal != 0) {
            Face(horizontal);
            Walk();
            // Against a wall the walking speed is still applied, but the walk animation stays off.
            SetBool(WALKING, !isHittingWall);
        } else {
            Halt();
            SetBool(WALKING, false);
        }
    };
    if (isGrounded && !isLadder) {
        walkOrHalt();
        rbd2d->SetGravityScale(1);
    } else if (isGrounded && isLadder) {
        rbd2d->SetGravityScale(1);
        rbd2d->SetConstraints(false);
        // The climbing speed set here survives walkOrHalt below, because Walk and Halt replace
        // only x and pass the current y through.
        rbd2d->SetVelocity({rbd2d->Velocity().x, vertical * climbingSpeed});
        SetBool(FALLING, false);
        SetBool(CLIMBING, false);
        walkOrHalt();
    } else if (isLadder) {
        if (busy) {
            rbd2d->SetVelocity({0, 0});
            SetFloat(ANIM_SPEED, 0);
        } else {
            if (horizontal != 0) Face(horizontal);
            rbd2d->SetVelocity({climbingSpeed * horizontal, climbingSpeed * vertical});
            // Vertical input sets the playback speed and its sign; pure sideways climbing plays at
            // half, so horizontal -1 gives -0.5.
            SetFloat(ANIM_SPEED, vertical != 0 ? vertical : horizontal * 0.5f);
        }
        // Without gravity the hero hangs still when there is no input. The other branches set the
        // scale back to 1, except for a punch in mid-air.
        rbd2d->SetGravityScale(0);
        rbd2d->SetConstraints(false);
        SetBool(WALKING, false);
        SetBool(FALLING, false);
        SetBool(CLIMBING, true);
    } else {
        // Losing the ground during a punch freezes the hero in the air until WaitForNextPunch
        // clears isPunching; the next tick then restores gravity.
        if (isPunching) {
            rbd2d->SetGravityScale(0);
            rbd2d->SetVelocity({0, 0});
        } else {
            rbd2d->SetGravityScale(1);
            rbd2d->SetVelocity({0, rbd2d->Velocity().y});
        }
        // Both feet over a gap while the body still rests on the gap's edge:
        // held in x, the bevelled corner could never slide off it and the
        // hero would hang there. Unlocked, the contact pushes it into the gap.
        rbd2d->SetConstraints(!RestsOnAnEdge());
        SetBool(WALKING, false);
        SetBool(FALLING, true);
        SetBool(CLIMBING, false);
    }
}

void Player::LookUpDownAnimation() {
    bool verticalWins = std::fabs(vertical) > std::fabs(horizontal);
    if (isGrounded && vertical > 0 && verticalWins) {
        if (!isLadder) SetBool(LOOKUP, true);
        return;
    }
    if (isGrounded && vertical < 0 && verticalWins) {
        SetBool(LOOKDOWN, true);
        return;
    }
    SetBool(LOOKUP, false);
    SetBool(LOOKDOWN, false);
}

void Player::PlayerPunch() {
    // isPunching blocks a second start, so holding the button punches again once punchTime has
    // passed. In free fall no punch starts.
    if (isPunchPressed && !isPunching && !died && (isGrounded || isLadder)) SelectPunchDirection();
}

// Returns 0 for above, 1 for front, 2 for down and -1 for none. Neutral or equally strong axes
// give -1, and so does a sideways push against the facing: h -1 while facing RIGHT matches
// nothing.
int Player::PunchDirection(float h, float v, const std::string& facing) {
    float ah = std::fabs(h), av = std::fabs(v);
    if (v > 0 && av > ah) return 0;
    if (h > 0 && ah > av && facing == RIGHT) return 1;
    if (h < 0 && ah > av && facing == LEFT) return 1;
    if (v < 0 && av > ah) return 2;
    return -1;
}

void Player::SelectPunchDirection() {
    int index = PunchDirection(horizontal, vertical, facingDirection);
    if (index < 0) return;
    punchIndex = index;
    PreparePunch();
}

void Player::PreparePunch() {
    SetBool(WALKING, false);
    if (rbd2d) rbd2d->SetVelocity({0, rbd2d->Velocity().y});
    // Only the zone is activated here; isPunching stays false until Punch or Shift is called.
    if (punchIndex < static_cast<int>(punchPositions.size()) && punchPositions[punchIndex])
        punchPositions[punchIndex]->ActivatePunch();
}

void Player::Punch() {
    // Same order as PunchDirection's results, so punchIndex selects both the zone and its trigger.
    static const char* const TRIGGERS[] = {PUNCH_ABOVE, PUNCH_FRONT, PUNCH_DOWN};
    if (animator && punchIndex >= 0 && punchIndex < 3) animator->SetTrigger(TRIGGERS[punchIndex]);
    isPunching = true;
    if (rbd2d) rbd2d->SetConstraints(true);
    StartRoutine(WaitForNextPunch());
}

// Uses the front animation whatever punchIndex holds, with the same lock and waiting time as
// Punch.
void Player::Shift() {
    if (animator) animator->SetTrigger(PUNCH_FRONT);
    isPunching = true;
    if (rbd2d) rbd2d->SetConstraints(true);
    StartRoutine(WaitForNextPunch());
}

engine::Routine Player::WaitForNextPunch() {
    co_await engine::WaitForSeconds{punchTime};
    isPunching = false;
    if (rbd2d) rbd2d->SetConstraints(false);
}

void Player::SetTouchPunchActive() {
    // The held flag keeps the press alive across ticks until SetTouchPunchInactive clears it.
    touchPunchHeld = true;
    isPunchPressed = true;
    Log::Info("Touch Punch Active!");
}

void Player::SetTouchPunchInactive() {
    touchPunchHeld = false;
    isPunchPressed = false;
    Log::Info("Touch Punch Inactive!");
}

void Player::Die() {
    // A death after the win would reload the level and lose the result.
    if (died || (levelController && levelController->levelCompleted)) return;
    // Set before anything else, so further calls return early and only one restart is scheduled;
    // it also stops new punches.
    died = true;
    if (auto* sprite = Owner().GetComponentInChildren<engine::Sprite>(true)) sprite->SetEnabled(false);
    engine::SceneObject* burst =
        VFX_ParticlesDie.empty() ? nullptr : engine::Scenes().Instantiate(VFX_ParticlesDie, Owner().Position());
    if (sfxManager) sfxManager->PlaySound_PlayerDie();
    for (auto* c : Owner().GetComponents<engine::Collider>()) c->SetEnabled(false);
    if (auto* specials = Owner().GetComponent<PlayerSpecials>()) specials->DisableshiftBlocks();
    if (playerLight) playerLight->SetActive(false);
    auto* ps = burst ? burst->GetComponentInChildren<engine::ParticleSystem>() : nullptr;
    // Long enough for the last particle to fade: a duration of 1 s and a longest lifetime of 0.5 s
    // give 1.5 s. Without a burst or particle system the wait is 0.
    float waitTime = ps ? ps->duration + ps->MaxStartLifetime() : 0;
    StartRoutine(WaitForGameOver(waitTime));
}

engine::Routine Player::WaitForGameOver(float waitTime) {
    co_await engine::WaitForSeconds{waitTime};
    if (sceneLoader) sceneLoader->RestartScene();
}
