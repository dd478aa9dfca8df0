/*
 * Update measures the real time between frames, and ShakeRoutine, which resumes after Update,
 * takes that delta off its remaining duration while it jumps the object around the rest position.
 * Shake is static and reaches the object through instance, which Awake sets; without one it does
 * nothing.
 */
#include "effects/CameraShake.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

engine::Ref<CameraShake> CameraShake::instance;

namespace {
// Draws points in the enclosing cube until one lies in the sphere, which keeps the spread even:
// (0.9, 0.9, 0) gives 1.62 and is drawn again.
engine::Vec3 RandomInsideUnitSphere() {
    for (;;) {
        engine::Vec3 p(engine::Rng().Range(-1.0f, 1.0f), engine::Rng().Range(-1.0f, 1.0f), engine::Rng().Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1) return p;
    }
}
}  // namespace

void CameraShake::Awake() {
    instance = this;
    // Starting the clock now keeps a shake in the first frame from counting
    // all the real time since the application started as one frame.
    _timeAtCurrentFrame = _timeAtLastFrame = static_cast<float>(engine::CurrentTime().unscaledTime);
}

void CameraShake::Update() {
    float t = static_cast<float>(engine::CurrentTime().unscaledTime);
    _fakeDelta = t - _timeAtLastFrame;
    _timeAtCurrentFrame = _timeAtLastFrame = t;
}

void CameraShake::Shake(float duration, float amount) {
    CameraShake* shaker = instance.Get();
    if (!shaker) return;
    shaker->_restPos = shaker->Owner().LocalPosition();
    shaker->StopAllRoutines();
    shaker->StartRoutine(shaker->ShakeRoutine(duration, amount));
}

engine::Routine CameraShake::ShakeRoutine(float duration, float amount) {
    while (duration > 0) {
        Owner().SetLocalPosition(_restPos + RandomInsideUnitSphere() * amount);
        duration -= _fakeDelta;
        co_await engine::NextFrame{};
    }
    Owner().SetLocalPosition(_restPos);
}
