#pragma once
// The break of a breakable block: the wobble and delayed burst after a punch,
// and the instant burn by a laser.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SFXManager;

class DestroyBlock : public engine::Behaviour {
public:
    ENGINE_COMPONENT(DestroyBlock)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(animDuration, punchSizing, destroyVFX, laserHitVFX, spriteTransform)

    float animDuration = 0.2f;  // seconds of the wobble
    float punchSizing = 0.4f;   // scale added on every axis at the wobble's peak
    engine::Ref<SFXManager> sFXManager;
    std::string destroyVFX;  // effect templates copied where the block breaks (none: no burst)
    std::string laserHitVFX;
    engine::Ref<engine::SceneObject> spriteTransform;  // the sprite object that wobbles

    void Awake() override;

    void HitBlock();
    void HitByLaser();

private:
    engine::Routine DestroyBlockAfterDelay(float delay);
    void Burst(const std::string& vfx) const;
};
