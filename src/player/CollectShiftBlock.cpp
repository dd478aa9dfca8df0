/*
 * Handles the pickup of a special block. Awake finds the sound manager and the touch controls; the
 * trigger then plays the effects, grants the charge through PlayerSpecials and destroys the block
 * last.
 */
#include "player/CollectShiftBlock.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/FeedbackPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "levels/Block.h"
#include "player/MoveBlock.h"
#include "player/PlayerSpecials.h"
#include "player/TouchInputController.h"

void CollectShiftBlock::Configure(engine::PropReader& r) { ReadFields(r); }

void CollectShiftBlock::Awake() {
    sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
    touchInputController = engine::Scenes().Active().FindObjectOfType<TouchInputController>();
    touchActive = static_cast<bool>(touchInputController);
}

void CollectShiftBlock::OnTriggerEnter2D(engine::Collider& other) {
    if (!other.Owner().CompareTag("Player")) return;
    // The trigger may sit on a child, so the whole Block above it is removed; without one, this
    // object goes.
    Block* block = Owner().GetComponentInParent<Block>();
    engine::SceneObject* special = block ? &block->Owner() : &Owner();
    // A hero with several colliders enters in one step more than once; the
    // special is taken once.
    if (special->PendingDestroy()) return;

    engine::Scene& scene = Owner().GetScene();
    if (!vFX_CollectBlockShift.empty())
        if (engine::SceneObject* burst = engine::Scenes().Instantiate(vFX_CollectBlockShift, Owner().Position()))
            scene.Destroy(burst, 3);
    if (sFXManager) sFXManager->PlaySound_Collect();
    if (collectShiftFeedbacks) collectShiftFeedbacks->PlayFeedbacks();
    // Stops new gravity steps while the block awaits removal.
    if (moveBlock) moveBlock->SetDetectionInactive();
    if (auto* specials = scene.FindObjectOfType<PlayerSpecials>()) specials->EnableShiftBlocks();
    if (touchActive && touchInputController) touchInputController->ShowShiftButton();
    // This marks the special as pending, which the check at the top relies on to ignore a second
    // collider.
    scene.Destroy(special);
}
