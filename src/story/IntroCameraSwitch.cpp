/*
 * Waits cameraSwitchTime seconds after waking, then plays the follow state once on its own
 * object's animator; without an animator nothing is switched.
 */
#include "story/IntroCameraSwitch.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Animator.h"

void IntroCameraSwitch::Configure(engine::PropReader& r) { ReadFields(r); }

void IntroCameraSwitch::Awake() {
    animator = Owner().GetComponent<engine::Animator>();
    StartRoutine(SwitchCamera());
}

engine::Routine IntroCameraSwitch::SwitchCamera() {
    co_await engine::WaitForSeconds{cameraSwitchTime};
    if (animator) animator->Play(FOLLOW_STATE);
}
