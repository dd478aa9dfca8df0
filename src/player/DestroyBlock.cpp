/*
 * Runs the two ways a block ends. HitBlock starts a wobble and a delayed routine that bursts and
 * removes the block; HitByLaser does so at once. The routine and the laser both check
 * PendingDestroy, so the block bursts once when they overlap.
 */
#include "player/DestroyBlock.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "player/HighlightBlock.h"
#include "player/MoveBlock.h"

void DestroyBlock::Configure(engine::PropReader& r) { ReadFields(r); }

void DestroyBlock::Awake() { sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>(); }

void DestroyBlock::HitBlock() {
    if (spriteTransform)
        engine::Tweens().PunchScale(*spriteTransform, engine::Vec3(punchSizing, punchSizing, punchSizing), animDuration, 10, 1);
    // With the default 0.2 s wobble the burst comes after 0.3 s, once the wobble has ended.
    StartRoutine(DestroyBlockAfterDelay(animDuration + 0.1f));
    // A breaking block never falls.
    if (auto* moveBlock = Owner().GetComponentInChildren<MoveBlock>()) moveBlock->SetDetectionInactive();
}

engine::Routine DestroyBlock::DestroyBlockAfterDelay(float delay) {
    co_await engine::WaitForSeconds{delay};
    // Burnt by a laser earlier in this frame: that was its last burst.
    if (Owner().PendingDestroy()) co_return;
    engine::Tweens().Kill(Owner());
    Burst(destroyVFX);
    if (sFXManager) sFXManager->PlaySound_Pop();
    // The tint tween targets the sprite, not this object, so it is ended separately.
    if (auto* highlight = Owner().GetComponent<HighlightBlock>()) highlight->KillTween();
    Owner().GetScene().Destroy(&Owner());
}

void DestroyBlock::HitByLaser() {
    // Two beams in one frame burn the block once.
    if (Owner().PendingDestroy()) return;
    engine::Tweens().Kill(Owner());
    Burst(laserHitVFX);
    if (sFXManager) sFXManager->PlaySound_LaserHit();
    Owner().GetScene().Destroy(&Owner());
}

void DestroyBlock::Burst(const std::string& vfx) const {
    if (!vfx.empty()) engine::Scenes().Instantiate(vfx, Owner().Position());
}
