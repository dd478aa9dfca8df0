#pragma once
// A hostile creature: bumping into it kills the hero or the goal creature;
// spikes and laser beams kill it.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SFXManager;

class Enemy : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Enemy)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(VFX_ParticlesDie)

    // Seconds of scaled time the death burst stays in the scene.
    static constexpr float DIE_VFX_LIFETIME = 3;

    std::string VFX_ParticlesDie;  // template of the death burst (none: no burst)
    engine::Ref<SFXManager> sFXManager;

    void Awake() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    // No dead flag: a second call in the same frame bursts and sounds again;
    // the object goes at the end of the frame.
    void Die();
};
