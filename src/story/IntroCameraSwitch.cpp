#include "story/IntroCameraSwitch.h"

#include "engine/Animator.h"
#include "engine/Data.h"
#include "engine/SceneObject.h"

void IntroCameraSwitch::Configure(engine::PropReader& r) { ReadFields(r); }

void IntroCameraSwitch::Awake() {
    animator = Owner().GetComponent<engine::Animator>();
    StartRoutine(SwitchCamera());
}

engine::Routine IntroCameraSwitch::SwitchCamera() {
    co_await engine::WaitForSeconds{cameraSwitchTime};
    if (animator) animator->Play(FOLLOW_STATE);
}
