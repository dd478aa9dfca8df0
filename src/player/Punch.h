#pragma once
// One of the hero's punch zones (above, front, below): a trigger area that
// remembers the breakable block it aims at and hits it on a punch.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class FeedbackPlayer;
class ParticleSystem;
}  // namespace engine
class DestroyBlock;
class Player;
class SFXManager;

class Punch : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Punch)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(punchEffect, punchFeedbacks, punchTimePerBlock)

    float punchTime = 0;  // lock seconds computed for the last punch
    engine::Ref<DestroyBlock> targetBlock;
    engine::Ref<Player> player;
    engine::Ref<SFXManager> sfxManager;
    engine::Ref<engine::ParticleSystem> punchEffect;
    engine::Ref<engine::FeedbackPlayer> punchFeedbacks;
    float punchTimePerBlock = 0.3f;  // lock seconds per block in the punched column

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider& other) override;
    void OnTriggerStay2D(engine::Collider& other) override;
    void OnTriggerExit2D(engine::Collider& other) override;

    // The cell the zone aims at: the hero's centre moved by one cell towards
    // the zone (the zone's own centre without a hero).
    engine::Vec2 AimPoint() const;

    void ActivatePunch();
    void FindAllBlocksInSameColumn(engine::Vec3 targetBlockPos);
    void StopEntities();

private:
    // Takes as target the touching breakable block whose cell holds the aim
    // point, and moves the highlight with it.
    void Retarget();
    // Breakable blocks inside the zone, in the order they entered.
    std::vector<engine::Ref<DestroyBlock>> touching;
};
