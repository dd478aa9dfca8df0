/*
 * Every physics step it sweeps the scene's rigid bodies, then its blocks, and kills or destroys
 * whatever has sunk under the height.
 */
#include "levels/KillPlane.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "levels/Block.h"
#include "levels/Target.h"
#include "player/Player.h"

void KillPlane::Configure(engine::PropReader& r) { ReadFields(r); }

void KillPlane::FixedUpdate() {
    engine::Scene& scene = engine::Scenes().Active();
    // Skipping objects already marked keeps one with both a body and a Block from being destroyed
    // twice.
    auto below = [&](engine::SceneObject& o) { return o.Position().y < height && !o.PendingDestroy(); };
    for (engine::RigidBody* body : scene.FindObjectsOfType<engine::RigidBody>()) {
        engine::SceneObject& o = body->Owner();
        if (!below(o)) continue;
        // Their deaths reload the level; the bodies fall on until then.
        if (auto* hero = o.GetComponent<Player>()) hero->Die();
        else if (auto* target = o.GetComponent<Target>()) target->Die();
        else scene.Destroy(&o);
    }
    // Finds the blocks without a rigid body, which the loop above can't see.
    for (Block* block : scene.FindObjectsOfType<Block>())
        if (below(block->Owner())) scene.Destroy(&block->Owner());
}
