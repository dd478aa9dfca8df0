#include "player/Punch.h"

#include <string>

#include "audio/SFXManager.h"
#include "engine/Data.h"
#include "engine/FeedbackPlayer.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "hazards/AutoMove.h"
#include "levels/Block.h"
#include "player/DestroyBlock.h"
#include "player/HighlightBlock.h"
#include "player/Player.h"

void Punch::Configure(engine::PropReader& r) {
    r.ReadComponent("punchEffect", punchEffect);
    r.ReadComponent("punchFeedbacks", punchFeedbacks);
    r.Read("punchTimePerBlock", punchTimePerBlock);
}

void Punch::Awake() {
    // The zone sits on the hero; the scene-wide search is for zones placed apart.
    player = Owner().GetComponentInParent<Player>();
    if (!player) player = engine::Scenes().Active().FindObjectOfType<Player>();
    sfxManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
}

void Punch::OnTriggerEnter2D(engine::Collider& other) {
    DestroyBlock* block = other.Owner().GetComponent<DestroyBlock>();
    if (!block) return;
    if (DestroyBlock* old = targetBlock.Get()) {
        auto* oldHighlight = old->Owner().GetComponent<HighlightBlock>();
        auto* newHighlight = other.Owner().GetComponent<HighlightBlock>();
        if (oldHighlight && newHighlight) oldHighlight->UnHighlightBlock();
        targetBlock.Reset();
    }
    if (auto* highlight = other.Owner().GetComponent<HighlightBlock>()) highlight->HighlightActiveBlock();
    targetBlock = block;
}

void Punch::OnTriggerStay2D(engine::Collider& other) {
    // With several occupants the last report of the step decides.
    targetBlock = other.Owner().GetComponent<DestroyBlock>();
}

void Punch::OnTriggerExit2D(engine::Collider& other) {
    targetBlock.Reset();
    if (auto* highlight = other.Owner().GetComponent<HighlightBlock>()) highlight->UnHighlightBlock();
}

void Punch::ActivatePunch() {
    DestroyBlock* block = targetBlock.Get();
    // Gone, or burnt by a laser earlier in this frame.
    if (!block || block->Owner().PendingDestroy()) return;
    FindAllBlocksInSameColumn(block->Owner().Position());
    StopEntities();
    if (player) player->Punch();
    if (punchEffect) punchEffect->Play();
    if (punchFeedbacks) punchFeedbacks->PlayFeedbacks();
    if (sfxManager) sfxManager->PlaySound_HitBlock();
    block->HitBlock();
}

void Punch::FindAllBlocksInSameColumn(engine::Vec3 p) {
    int count = 1;  // the punched block itself
    // Exact x: every move ends exactly on a grid position. Gaps do not stop the count.
    for (Block* b : engine::Scenes().Active().FindObjectsOfType<Block>()) {
        engine::Vec3 q = b->Owner().Position();
        if (q.x == p.x && q.y > p.y) ++count;
    }
    punchTime = punchTimePerBlock * float(count);
    engine::Log::Info("Blocks: " + std::to_string(count));
    engine::Log::Info("Punch Time: " + engine::FormatFloat(punchTime));
    if (player) player->SetPunchTime(punchTime);
}

void Punch::StopEntities() {
    for (AutoMove* walker : engine::Scenes().Active().FindObjectsOfType<AutoMove>()) walker->StopMoving(punchTime);
}
