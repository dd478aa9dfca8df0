#include "effects/FadeEffect.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/Light2D.h"

void FadeEffect::Configure(engine::PropReader& r) { ReadFields(r); }

void FadeEffect::OnEnable() {
    animator = Owner().GetComponent<engine::Animator>();
    float length = 0;
    if (animator) {
        animator->Play(fadeInAnimation);
        length = animator->CurrentStateLength();
    }
    // The light comes up once the figure is half faded in.
    StartRoutine(LightUp(length / 2));
}

void FadeEffect::Start() {
    if (entityLight) entityLight->SetIntensity(0);
}

engine::Routine FadeEffect::LightUp(float delay) {
    co_await engine::WaitForSeconds{delay};
    engine::Light2D* light = entityLight.Get();
    if (!light) co_return;
    engine::Tweens().Value(*light, 0, 1, LIGHT_FADE_SECONDS, [light](float v) { light->SetIntensity(v); });
}

void FadeEffect::FadeOut() {
    if (animator) animator->Play(fadeOutAnimation);
    if (auto* body = Owner().GetComponent<engine::RigidBody>()) {
        // The body has no single "freeze all" switch: x and rotation are
        // locked, and with no velocity and no gravity it stays where it is.
        body->SetConstraints(true);
        body->SetVelocity({0, 0});
        body->SetGravityScale(0);
    }
}
