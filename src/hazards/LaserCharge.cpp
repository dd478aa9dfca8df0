/*
 * A short line cast to the right looks each frame for an emitter on the Laser layer. The first one
 * found once the arming wait is over is remembered and enabled; when the cast finds nothing, it is
 * disabled and forgotten. Start begins that wait as a routine, and Update acts on a laser only
 * while `enableCharge` is true.
 */
#include "hazards/LaserCharge.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleSystem.h"
#include "hazards/Laser.h"

void LaserCharge::Configure(engine::PropReader& r) { ReadFields(r); }

void LaserCharge::Awake() {
    sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
    if (chargeLight) chargeLight->SetIntensity(0);
}

void LaserCharge::Start() { StartRoutine(StartChargeDelay()); }

engine::Routine LaserCharge::StartChargeDelay() {
    co_await engine::WaitForSeconds{CHARGE_DELAY};
    enableCharge = true;
}

void LaserCharge::Update() {
    // The probe starts at the charge's own position when no spawn object is set; from x = 3 it
    // ends at x = 3.5.
    engine::Vec2 from = (laserSpawnTransform ? *laserSpawnTransform : Owner()).Position().xy();
    engine::LineHit hit =
        engine::Physics().LineCast(from, {from.x + PROBE_LENGTH, from.y}, engine::Layers::MaskOf({"Laser"}), true);
    if (hit) {
        Laser* found = hit.collider->Owner().GetComponentInParent<Laser>();
        // A charge keeps the laser it powers, even when the probe now finds another.
        if (found && !laser && enableCharge) {
            laser = found;
            powering = true;
            found->EnableLaser();
            PlayGlow();
            if (sFXManager) sFXManager->PlaySound_ChargeLaser();
        }
        // Any hit ends the frame here, so a held laser stays on while the probe touches something
        // on that layer.
        return;
    }
    // A laser destroyed while powered (a burnt or punched emitter block) ends
    // the power the same way a separation does.
    if (powering && enableCharge) {
        // The reference is tested apart from `powering`: with the laser destroyed there is nothing
        // to disable, but glow and sound must still change.
        if (laser) laser->DisableLaser();
        StopGlow();
        if (sFXManager) sFXManager->PlaySound_DisableLaser();
        laser.Reset();
        powering = false;
    }
}

// `laser` and `powering` keep their values, yet with `enableCharge` false Update can neither power
// nor release a laser afterwards.
void LaserCharge::DiasbleLaserFunctions() {
    if (laser) {
        laser->DisableLaser();
        StopGlow();
    }
    enableCharge = false;
    // Switched off for good: an arming wait still running must not re-arm it.
    StopAllRoutines();
}

void LaserCharge::PlayGlow() {
    if (chargeVFX) chargeVFX->Play();
    if (!chargeLight) return;
    engine::Light2D& light = *chargeLight;
    // A fade still running would write the same intensity against the new one. The new fade starts
    // from the current value, so a glow stopped at 0.4 falls from 0.4.
    engine::Tweens().Kill(light);
    engine::Tweens().To<float>(
        light, [&light] { return light.intensity; }, [&light](const float& v) { light.intensity = v; }, 1.0f, glowFadeDuration);
}

void LaserCharge::StopGlow() {
    if (chargeVFX) chargeVFX->Stop();
    if (!chargeLight) return;
    engine::Light2D& light = *chargeLight;
    engine::Tweens().Kill(light);
    engine::Tweens().To<float>(
        light, [&light] { return light.intensity; }, [&light](const float& v) { light.intensity = v; }, 0.0f, glowFadeDuration);
}
