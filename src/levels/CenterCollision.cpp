/*
 * Drains a timer while a block overlaps this trigger and kills the Target among its parents once
 * it runs out; a block that leaves refills it.
 */
#include "levels/CenterCollision.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "levels/Block.h"
#include "levels/Target.h"

void CenterCollision::Configure(engine::PropReader& r) { ReadFields(r); }

void CenterCollision::Count(engine::Collider& other) {
    if (!other.Owner().GetComponent<Block>()) return;
    StartTimer();
    engine::Log::Info("Center Collision!!");
}

void CenterCollision::OnTriggerEnter2D(engine::Collider& other) { Count(other); }
void CenterCollision::OnTriggerStay2D(engine::Collider& other) { Count(other); }

void CenterCollision::OnTriggerExit2D(engine::Collider& other) {
    if (other.Owner().GetComponent<Block>()) ResetTimer();
}

void CenterCollision::StartTimer() {
    // Entering counts as a step too: 0.1 s at 0.04 s steps leaves 0.06, 0.02, then -0.02, so the
    // third call kills.
    timer -= engine::CurrentTime().DeltaTime();
    if (timer <= 0) {
        if (auto* target = Owner().GetComponentInParent<Target>()) {
            target->StuckinCollision();
            target->Die();
        }
    }
}
