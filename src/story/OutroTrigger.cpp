/*
 * Moves the companion to the portal and creates the effect at the same point, once. Without a
 * portal the entry is ignored and spawned stays false, so a later entry can still trigger it.
 */
#include "story/OutroTrigger.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"

void OutroTrigger::Configure(engine::PropReader& r) { ReadFields(r); }

void OutroTrigger::OnTriggerEnter2D(engine::Collider& other) {
    if (spawned || !other.Owner().CompareTag("Player") || !portalTransform) return;
    const engine::Vec3 at = portalTransform->Position();
    if (miniTuffin) miniTuffin->SetPosition(at);
    if (!effect.empty()) engine::Scenes().Instantiate(effect, at);
    spawned = true;
}
