#include "player/Punch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/FeedbackPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "hazards/AutoMove.h"
#include "levels/Block.h"
#include "player/DestroyBlock.h"
#include "player/HighlightBlock.h"
#include "player/Player.h"

void Punch::Configure(engine::PropReader& r) { ReadFields(r); }

void Punch::Awake() {
    // The zone sits on the hero; the scene-wide search is for zones placed apart.
    player = Owner().GetComponentInParent<Player>();
    if (!player) player = engine::Scenes().Active().FindObjectOfType<Player>();
    sfxManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
}

engine::Vec2 Punch::AimPoint() const {
    engine::Vec2 zone = Owner().Position().xy();
    const Player* hero = player.Get();
    if (!hero) return zone;
    engine::Vec2 centre = hero->Owner().Position().xy();
    return {centre.x + std::round(zone.x - centre.x), centre.y + std::round(zone.y - centre.y)};
}

void Punch::Retarget() {
    std::erase_if(touching, [](const engine::Ref<DestroyBlock>& b) { return !b; });
    engine::Vec2 aim = AimPoint();
    // A zone as wide as the hero also touches the neighbours of the aimed
    // cell: across the zone's direction only the block over the aim point
    // counts; along it, the zone's reach decides.
    engine::Vec2 reach = aim - (player ? player->Owner().Position().xy() : aim);
    DestroyBlock* best = nullptr;
    float bestDistance = 0;
    for (auto& ref : touching) {
        engine::Vec2 d = ref->Owner().Position().xy() - aim;
        if ((reach.x == 0 && std::fabs(d.x) > 0.5f) || (reach.y == 0 && std::fabs(d.y) > 0.5f)) continue;
        float distance = d.x * d.x + d.y * d.y;
        if (!best || distance < bestDistance) best = ref.Get(), bestDistance = distance;
    }
    DestroyBlock* old = targetBlock.Get();
    if (old == best) return;
    if (old)
        if (auto* highlight = old->Owner().GetComponent<HighlightBlock>()) highlight->UnHighlightBlock();
    if (best)
        if (auto* highlight = best->Owner().GetComponent<HighlightBlock>()) highlight->HighlightActiveBlock();
    targetBlock = best;
}

void Punch::OnTriggerEnter2D(engine::Collider& other) {
    DestroyBlock* block = other.Owner().GetComponent<DestroyBlock>();
    if (!block) return;
    if (std::none_of(touching.begin(), touching.end(), [&](auto& b) { return b.Get() == block; })) touching.emplace_back(block);
    Retarget();
}

void Punch::OnTriggerStay2D(engine::Collider&) {
    // The hero moves while blocks stay: the aimed cell may now hold another.
    Retarget();
}

void Punch::OnTriggerExit2D(engine::Collider& other) {
    DestroyBlock* block = other.Owner().GetComponent<DestroyBlock>();
    if (!block) return;
    std::erase_if(touching, [&](const engine::Ref<DestroyBlock>& b) { return b.Get() == block; });
    if (auto* highlight = other.Owner().GetComponent<HighlightBlock>()) highlight->UnHighlightBlock();
    if (targetBlock.Get() == block) targetBlock.Reset();
    Retarget();
}

void Punch::ActivatePunch() {
    Retarget();  // the hero may have moved since the last contact report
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
