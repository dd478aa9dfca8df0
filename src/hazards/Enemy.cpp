/*
 * Kills a Player or Target on contact and, through Die, removes its own object, leaving a timed
 * burst and a sound.
 */
#include "hazards/Enemy.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "levels/Target.h"
#include "player/Player.h"

void Enemy::Configure(engine::PropReader& r) { ReadFields(r); }

void Enemy::Awake() { sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>(); }

void Enemy::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.collider) return;
    engine::SceneObject& other = collision.collider->Owner();
    // Player is looked up first, so an object carrying both components only gets Player::Die.
    if (auto* player = other.GetComponent<Player>()) player->Die();
    else if (auto* target = other.GetComponent<Target>()) target->Die();
}

void Enemy::Die() {
    // The burst has its own timed destroy, separate from the enemy's at the end.
    if (!VFX_ParticlesDie.empty())
        if (engine::SceneObject* burst = engine::Scenes().Instantiate(VFX_ParticlesDie, Owner().Position()))
            burst->GetScene().Destroy(burst, DIE_VFX_LIFETIME);
    if (sFXManager) sFXManager->PlaySound_PlayerDie();
    Owner().GetScene().Destroy(&Owner());
}
