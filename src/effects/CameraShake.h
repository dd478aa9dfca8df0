#pragma once
// Shakes the camera on its own clock of real time, so a shake runs its
// full length while the game is frozen (time scale 0).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class CameraShake : public engine::Behaviour {
public:
    ENGINE_COMPONENT(CameraShake)
    void Awake() override;
    void Update() override;

    // The last one created; its object is the one that shakes.
    static engine::Ref<CameraShake> instance;

    engine::Vec3 _restPos;          // local position before the shake
    float _timeAtCurrentFrame = 0;  // seconds of real time since the application started
    float _timeAtLastFrame = 0;
    float _fakeDelta = 0;  // real seconds between the last two frames

    // Each frame for `duration` real seconds: the local position jumps to a
    // random point within `amount` of the rest position (all three axes),
    // then returns exactly to it. A new shake cancels the running one and
    // rests where the camera is at that moment.
    static void Shake(float duration, float amount);

private:
    engine::Routine ShakeRoutine(float duration, float amount);
};
