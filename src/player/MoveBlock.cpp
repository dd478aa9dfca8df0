#include "player/MoveBlock.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

void MoveBlock::Configure(engine::PropReader& r) {
    ReadFields(r);
    if (!parentBlockTransform) engine::Log::Error(r.Where() + ": parentBlockTransform is not set; the block cannot fall");
}

void MoveBlock::Awake() { sfxManager = engine::Scenes().Active().FindObjectOfType<SFXManager>(); }

void MoveBlock::FixedUpdate() {
    if (colliding || moving || floating || !isDetection) return;
    engine::SceneObject* root = parentBlockTransform.Get();
    if (!root) return;
    moving = true;
    // The end value is set exactly when the step completes, so the block
    // lands on the grid whatever the frame rate.
    engine::Tweens().MoveY(*root, root->Position().y - 1, blockMoveDuration).SetEase(engine::Ease::InCubic);
    if (sfxManager) sfxManager->PlaySound_MoveBlockV();
    StartRoutine(Wait());
}

engine::Routine MoveBlock::Wait() {
    co_await engine::WaitForSeconds{blockMoveDuration + safetyTime};
    moving = false;
}

void MoveBlock::OnTriggerStay2D(engine::Collider&) { colliding = true; }

void MoveBlock::OnTriggerExit2D(engine::Collider& other) {
    // A collected special leaving the cell does not let the block above drop.
    if (!other.Owner().CompareTag("Collectable")) colliding = false;
}

void MoveBlock::ColorizeBlocksForDebugging() {
    engine::SceneObject* root = parentBlockTransform ? parentBlockTransform.Get() : &Owner();
    if (auto* sprite = root->GetComponentInChildren<engine::Sprite>())
        sprite->color = colliding ? engine::Color(1, 1, 1, 1) : engine::Color(1, 0, 0, 1);
}
