#pragma once
// Hands the intro's camera rig over to the camera that follows the hero.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

class IntroCameraSwitch : public engine::Behaviour {
public:
    ENGINE_COMPONENT(IntroCameraSwitch)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(cameraSwitchTime)

    static constexpr const char* FOLLOW_STATE = "Follow Player vCam";

    engine::Ref<engine::Animator> animator;
    float cameraSwitchTime = 3;  // seconds of scaled time

    void Awake() override;

private:
    engine::Routine SwitchCamera();
};
