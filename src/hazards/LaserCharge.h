#pragma once
// The power device of a laser, carried by a block: it fires the laser whose
// emitter it touches directly on its right and darkens it when the two part.
// Armed 2 seconds after it starts; switched off for good at level teardown.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Light2D;
class ParticleSystem;
class SceneObject;
}  // namespace engine
class Laser;
class SFXManager;

class LaserCharge : public engine::Behaviour {
public:
    ENGINE_COMPONENT(LaserCharge)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(laserSpawnTransform, chargeVFX, chargeLight, glowFadeDuration)

    // World units the probe reaches to the right of its start.
    static constexpr float PROBE_LENGTH = 0.5f;
    // Seconds of scaled time before the charge may power a laser.
    static constexpr float CHARGE_DELAY = 2;

    engine::Ref<engine::SceneObject> laserSpawnTransform;  // start of the probe
    engine::Ref<engine::ParticleSystem> chargeVFX;
    engine::Ref<SFXManager> sFXManager;
    bool enableCharge = false;
    engine::Ref<Laser> laser;
    // Optional glow faded in with chargeVFX and out when it stops.
    engine::Ref<engine::Light2D> chargeLight;
    float glowFadeDuration = 0.25f;  // seconds of scaled time

    void Awake() override;
    void Start() override;
    void Update() override;

    engine::Routine StartChargeDelay();
    void DiasbleLaserFunctions();

private:
    void PlayGlow();
    void StopGlow();
    // True while `laser` names a laser, even one destroyed since.
    bool powering = false;
};
