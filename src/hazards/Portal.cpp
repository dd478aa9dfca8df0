/*
 * Start finds the partner portal by number and remembers this portal's open image. Both trigger
 * events lead to Teleport, which moves the traveller and closes the partner, not this portal.
 * While `isBlocked` is set, the partner's own triggers do nothing; its wait routine then clears
 * the flag and restores the image.
 */
#include "hazards/Portal.h"

#include <cstdio>

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "hazards/Enemy.h"
#include "levels/Target.h"
#include "player/Player.h"

void Portal::Configure(engine::PropReader& r) { ReadFields(r); }

void Portal::Start() {
    sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
    SearchCounterPortal();
    if (engine::Sprite* sprite = PortalSprite()) openPortalSprite = sprite->image;
    if (portalNumberText) portalNumberText->text = std::to_string(portalNumber);
}

std::string Portal::PositionText(engine::Vec3 p) {
    char buf[96];
    // snprintf stops at the buffer's size, so huge coordinates give a cut text and not an overrun.
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}

void Portal::SearchCounterPortal() {
    const engine::Vec3 here = Owner().Position();
    // With more than one match the last one found wins.
    for (Portal* other : engine::Scenes().Active().FindObjectsOfType<Portal>()) {
        if (other->portalNumber != portalNumber) continue;
        engine::Vec3 d = other->Owner().Position() - here;
        // The portal recognises itself by place: a squared distance below 1e-10 means closer than
        // 0.00001 units. The two portals of a pair must therefore stand at different positions.
        if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) continue;  // this portal
        counterPortal = other;
        engine::Log::Info("Counter portal pos: " + PositionText(other->Owner().Position()));
    }
}

bool Portal::CanTravel(const engine::Collider& col) {
    const engine::SceneObject& o = col.Owner();
    return o.GetComponent<Player>() || o.GetComponent<Enemy>() || o.GetComponent<Target>();
}

void Portal::OnTriggerEnter2D(engine::Collider& other) {
    if (CanTravel(other)) Teleport(other);
}

// Staying counts as well as entering, so a traveller waiting inside a closed portal leaves as soon
// as it opens, without stepping out first.
void Portal::OnTriggerStay2D(engine::Collider& other) {
    if (CanTravel(other)) Teleport(other);
}

void Portal::Teleport(engine::Collider& col) {
    if (isBlocked) return;
    // A portal whose number has no partner in the level does nothing.
    Portal* partner = counterPortal.Get();
    if (!partner) return;
    SpawnTrailEffect();
    if (sFXManager) sFXManager->PlaySound_Teleport();
    // Only the position changes: velocity and the rest travel as they are.
    col.Owner().SetPosition(partner->Owner().Position());
    // The partner must be closed before its triggers see the arrival. This side stays open, so a
    // second traveller can follow at once.
    partner->BlockPortal();
}

void Portal::BlockPortal() {
    isBlocked = true;
    engine::Scene& scene = engine::Scenes().Active();
    if (!portalVFX.empty())
        if (engine::SceneObject* burst = engine::Scenes().Instantiate(portalVFX, Owner().Position())) scene.Destroy(burst, 1);
    // Without a blocked image the portal keeps its open look while closed.
    if (engine::Sprite* sprite = PortalSprite(); sprite && !blockedPortalSprite.empty()) sprite->image = blockedPortalSprite;
    // Not cancelled by a later closing: the first reopening to finish opens it.
    StartRoutine(WaitToOpenPortal(blockPortalSeconds));
}

// With a wait of 1 second and closings at 0 and 0.6, the portal opens at 1.0; the wait that ends
// at 1.6 writes the open state once more.
engine::Routine Portal::WaitToOpenPortal(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    isBlocked = false;
    if (engine::Sprite* sprite = PortalSprite()) sprite->image = openPortalSprite;
}

void Portal::SpawnTrailEffect() {
    if (trailEffect.empty()) return;
    engine::SceneObject* trail = engine::Scenes().Instantiate(trailEffect, Owner().Position());
    if (!trail) return;
    // The streak reaches the partner after 0.1 seconds and is destroyed after 0.5, so it rests
    // there for about 0.4.
    if (Portal* partner = counterPortal.Get()) engine::Tweens().Move(*trail, partner->Owner().Position(), 0.1f);
    trail->GetScene().Destroy(trail, 0.5f);
}

// A sprite on the portal's own object wins over one on a child. The result is null when neither
// exists, so callers test it.
engine::Sprite* Portal::PortalSprite() const {
    if (auto* own = Owner().GetComponent<engine::Sprite>()) return own;
    return Owner().GetComponentInChildren<engine::Sprite>(true);
}
