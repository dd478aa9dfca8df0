#pragma once
// The hero's shift zone: a trigger area in front of the hero that remembers
// the block it touches and, on a shift, slides that block and the unbroken
// run of blocks behind it one cell away from the hero.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class FeedbackPlayer;
}
class Block;
class LevelController;
class MoveBlock;
class Player;
class PlayerSpecials;
class SFXManager;

class ShiftBlocks : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ShiftBlocks)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(shiftTime, shiftFeedbacks)

    engine::Ref<Block> targetBlock;
    engine::Ref<Player> player;
    engine::Ref<PlayerSpecials> playerSpecials;
    engine::Ref<LevelController> levelController;
    engine::Ref<SFXManager> sfxManager;
    float shiftTime = 0.3f;  // seconds of the slide, the hero's lock and the gravity pause
    engine::Ref<engine::FeedbackPlayer> shiftFeedbacks;

    void Awake() override;
    void OnTriggerStay2D(engine::Collider& other) override;
    void OnTriggerExit2D(engine::Collider& other) override;

    void ActivateShift();
    void ShiftBlocksInSameRow(engine::Vec3 targetBlockPos);
    void StopEntities();

private:
    engine::Routine EndOfShift(std::vector<engine::Ref<MoveBlock>> moveBlocks);
};
