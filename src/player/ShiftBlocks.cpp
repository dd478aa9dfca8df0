/*
 * Slides a run of blocks one cell away from the hero and holds gravity and walking creatures
 * meanwhile. The trigger callbacks keep targetBlock current, and ActivateShift, called from
 * PlayerSpecials, starts the run at that block's position. Block detection goes off before the
 * slides start, and a routine turns it back on after shiftTime. The slide, the hero's lock and the
 * creatures' wait are all timed from that one value.
 */
#include "player/ShiftBlocks.h"

#include <algorithm>
#include <cmath>

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/FeedbackPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "hazards/AutoMove.h"
#include "levels/Block.h"
#include "levels/LevelController.h"
#include "player/LISTITEM.h"
#include "player/MoveBlock.h"
#include "player/Player.h"
#include "player/PlayerSpecials.h"
#include "player/TouchInputController.h"

void ShiftBlocks::Configure(engine::PropReader& r) { ReadFields(r); }

void ShiftBlocks::Awake() {
    engine::Scene& scene = engine::Scenes().Active();
    // The zone sits on the hero; the scene-wide search is for zones placed apart.
    player = Owner().GetComponentInParent<Player>();
    if (!player) player = scene.FindObjectOfType<Player>();
    playerSpecials = Owner().GetComponentInParent<PlayerSpecials>();
    if (!playerSpecials) playerSpecials = scene.FindObjectOfType<PlayerSpecials>();
    levelController = scene.FindObjectOfType<LevelController>();
    sfxManager = scene.FindObjectOfType<SFXManager>();
}

// Each report overwrites the target, so a collider without a Block, or a laser charge without a
// parent, leaves none.
void ShiftBlocks::OnTriggerStay2D(engine::Collider& other) {
    targetBlock = other.Owner().GetComponent<Block>();
    // A laser charge shifts the block that carries it.
    if (other.Owner().CompareTag("LaserCharge")) {
        engine::SceneObject* parent = other.Owner().Parent();
        targetBlock = parent ? parent->GetComponent<Block>() : nullptr;
    }
}

void ShiftBlocks::OnTriggerExit2D(engine::Collider&) { targetBlock.Reset(); }

void ShiftBlocks::ActivateShift() {
    Block* block = targetBlock.Get();
    // Leaving here keeps the charge, because it is only spent inside ShiftBlocksInSameRow.
    if (!block || block->Owner().PendingDestroy()) return;
    ShiftBlocksInSameRow(block->Owner().Position());
    StopEntities();
    if (player) player->Shift();
    if (sfxManager) sfxManager->PlaySound_Shift();
    if (shiftFeedbacks) shiftFeedbacks->PlayFeedbacks();
    // The effect is found by its place, the child at index 1, so reordering the zone's children
    // changes what plays.
    if (engine::SceneObject* effect = Owner().Child(1))
        if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) particles->Play();
}

void ShiftBlocks::ShiftBlocksInSameRow(engine::Vec3 p) {
    engine::Scene& scene = engine::Scenes().Active();
    std::vector<Block*> blocks = scene.FindObjectsOfType<Block>();
    std::vector<engine::Ref<MoveBlock>> moveBlocks;
    for (MoveBlock* m : scene.FindObjectsOfType<MoveBlock>()) {
        // Applies to every MoveBlock in the scene, not just the row, so blocks resting on the
        // sliding ones wait as well.
        m->SetDetectionInactive();
        moveBlocks.emplace_back(m);
    }

    // The hero flips its scale to face left.
    float facing = player ? player->Owner().LocalScale().x : 0;
    if (facing != 0) {
        bool right = facing > 0;
        float d = right ? 1.0f : -1.0f;
        std::vector<LISTITEM> row;
        for (Block* b : blocks) {
            engine::Vec3 q = b->Owner().Position();
            // The target passes this test itself and sorts to the front, which is why the loop
            // below moves entry 0 without a distance check.
            if (q.y == p.y && (right ? q.x >= p.x : q.x <= p.x)) row.emplace_back(b, q.x);
        }
        std::stable_sort(row.begin(), row.end(),
                         [right](const LISTITEM& l, const LISTITEM& r) { return right ? l.x < r.x : l.x > r.x; });
        // Exact distances: the run ends at the first gap, and blocks past a
        // gap can never match again because the records run away from the hero.
        float a = p.x;
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0) {
                // Facing right from x = 3 with blocks at 3, 4 and 6: 3 slides to 4, 4 slides to 5,
                // and 6 stays because it is 2 away from 4.
                if (std::fabs(row[i].x - a) != 1.0f) continue;
                a = row[i].x;
            }
            if (Block* b = row[i].block.Get())
                engine::Tweens().MoveX(b->Owner(), row[i].x + d, shiftTime).SetEase(engine::Ease::OutBounce);
        }
    }

    if (levelController && levelController->GetTouchInput())
        if (auto* touch = engine::Scenes().Active().FindObjectOfType<TouchInputController>()) touch->HideShiftButton();
    if (player) player->SetPunchTime(shiftTime);
    // Spends the charge. Without this, a held "Fire3" would start another shift on a later update.
    if (playerSpecials) playerSpecials->DisableshiftBlocks();
    StartRoutine(EndOfShift(std::move(moveBlocks)));
}

// The list is taken by value so that it lives in the routine across the wait. Its entries are Refs
// because a block may be destroyed before the time is up.
engine::Routine ShiftBlocks::EndOfShift(std::vector<engine::Ref<MoveBlock>> moveBlocks) {
    co_await engine::WaitForSeconds{shiftTime};
    // Every block's gravity comes back on, whatever it was before the shift.
    for (auto& m : moveBlocks)
        if (m) m->SetDetectionActive();
}

void ShiftBlocks::StopEntities() {
    // Walking creatures wait until the shifted row has settled.
    for (AutoMove* walker : engine::Scenes().Active().FindObjectsOfType<AutoMove>()) walker->StopMoving(shiftTime + 0.1f);
}
