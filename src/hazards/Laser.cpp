/*
 * Runs a beam along +x that stops at the first block and kills what stands before it. Start
 * gathers the effects and leaves the beam off until EnableLaser is called. While it is on, each
 * Update casts for a block, derives one length from the result, places the end effect and line
 * with it, and passes it to the three kill checks. A block with DestroyBlock is hit last, after
 * that length has been used.
 */
#include "hazards/Laser.h"

#include "engine/core/Data.h"
#include "engine/core/FeedbackPlayer.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "hazards/Enemy.h"
#include "levels/Target.h"
#include "player/DestroyBlock.h"
#include "player/Player.h"

void Laser::Configure(engine::PropReader& r) { ReadFields(r); }

void Laser::Start() {
    // The list must be filled first: DisableLaser stops the effects it finds there, and with an
    // empty list it would stop none.
    FillParticleList();
    DisableLaser();
}

void Laser::Update() {
    if (!laserEnabled) return;
    engine::Vec3 from = RaySpawn().Position();
    DetectCollidingBlock({from.x + MAX_LENGTH, from.y, from.z});
}

void Laser::FillParticleList() {
    // Direct children only, groups in this order; a child without an effect is skipped.
    for (const auto& group : {startVFX, endVFX, CenterVFX}) {
        if (!group) continue;
        for (const auto& child : group->Children())
            if (auto* effect = child->GetComponent<engine::ParticleSystem>()) particles.emplace_back(effect);
    }
}

// Casts nothing itself; blocks and creatures are first affected by the next Update.
void Laser::EnableLaser() {
    if (lineRenderer) lineRenderer->SetEnabled(true);
    laserEnabled = true;
    for (auto& p : particles)
        if (p) p->Play();
}

void Laser::DisableLaser() {
    if (lineRenderer) lineRenderer->SetEnabled(false);
    laserEnabled = false;
    for (auto& p : particles)
        if (p) p->Stop();
}

void Laser::DetectCollidingBlock(engine::Vec3 targetLinecastPos) {
    engine::Vec2 from = RaySpawn().Position().xy();
    engine::LineHit hit = engine::Physics().LineCast(from, targetLinecastPos.xy(), engine::Layers::MaskOf({"Block"}));
    if (!hit) {
        PlaceEndVFX(MAX_LENGTH);
        SetBeamEnd(MAX_LENGTH);
        DetectCollidingPlayer(MAX_LENGTH);
        DetectCollidingTarget(MAX_LENGTH);
        DetectCollidingEnemy(MAX_LENGTH);
        return;
    }
    // Blocks are one unit wide and centred on their position: the beam ends
    // at the near face of the block, whatever point the cast reports.
    engine::SceneObject& block = hit.collider->Owner();
    // With the block at x = 8 and LaserSpawn at x = 2 the length is 8 - 2 - 0.5 = 5.5. KillCast
    // counts it from RaySpawn, so both points need the same x for that cast to end at the face.
    float length = block.Position().x - LaserSpawn().Position().x - 0.5f;
    // The two thresholds shift only what is seen; the kill checks get the plain length.
    PlaceEndVFX(length + endVFXThreshold);
    SetBeamEnd(length + laserLengthThreshold);
    DetectCollidingPlayer(length);
    DetectCollidingTarget(length);
    DetectCollidingEnemy(length);
    if (auto* breakable = block.GetComponent<DestroyBlock>()) {
        // The block goes at the end of the frame; the next beam passes on.
        breakable->HitByLaser();
        if (feedbacksHitBlock) feedbacksHitBlock->PlayFeedbacks();
    }
}

namespace {

// The first collider of `layer` on the beam's first `length` units from the
// ray spawn point, or none.
engine::Collider* KillCast(engine::SceneObject& raySpawn, float length, const char* layer) {
    // The mask holds a single layer and one hit comes back, so of two enemies in the beam only the
    // first dies in this pass.
    engine::Vec2 from = raySpawn.Position().xy();
    engine::LineHit hit = engine::Physics().LineCast(from, {from.x + length, from.y}, engine::Layers::MaskOf({layer}));
    return hit.collider;
}

}  // namespace

void Laser::DetectCollidingPlayer(float laserLength) {
    if (engine::Collider* c = KillCast(RaySpawn(), laserLength, "Player"))
        if (auto* player = c->Owner().GetComponent<Player>()) player->Die();
}

void Laser::DetectCollidingTarget(float laserLength) {
    if (engine::Collider* c = KillCast(RaySpawn(), laserLength, "Target"))
        if (auto* target = c->Owner().GetComponent<Target>()) target->Die();
}

void Laser::DetectCollidingEnemy(float laserLength) {
    if (engine::Collider* c = KillCast(RaySpawn(), laserLength, "Enemy"))
        if (auto* enemy = c->Owner().GetComponent<Enemy>()) enemy->Die();
}

engine::SceneObject& Laser::RaySpawn() const { return raycastSpawnTransform ? *raycastSpawnTransform : Owner(); }

engine::SceneObject& Laser::LaserSpawn() const { return laserSpawnTransform ? *laserSpawnTransform : Owner(); }

void Laser::SetBeamEnd(float length) {
    // Point 1 gets the bare length, with no spawn position added, whereas PlaceEndVFX adds it to
    // the spawn's x.
    if (lineRenderer) lineRenderer->SetPosition(1, {length, 0, 0});
}

void Laser::PlaceEndVFX(float length) {
    if (!endVFX) return;
    engine::Vec3 spawn = LaserSpawn().Position();
    endVFX->SetPosition({spawn.x + length, spawn.y, spawn.z});
}
