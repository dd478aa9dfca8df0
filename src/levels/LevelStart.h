#pragma once
// Holds the level still when it opens, drops the blocks in (construct
// levels) or waits a moment, then switches the actors and block gravity on
// and starts the timer.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class LevelController;
class SFXManager;
class MoveBlock;
class Block;
class Player;
class Enemy;
class Target;

class LevelStart : public engine::Behaviour {
public:
    ENGINE_COMPONENT(LevelStart)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(isConstructLevel, tweenDuration, blockShift, constructTimeInSeconds, safetyTime)

    bool isConstructLevel = false;
    engine::Ref<LevelController> levelController;
    engine::Ref<SFXManager> sFXManager;
    std::vector<engine::Ref<MoveBlock>> moveBlocks;
    std::vector<engine::Ref<Block>> blocks;
    engine::Ref<Player> player;
    std::vector<engine::Ref<Enemy>> enemys;  // every active enemy at creation
    engine::Ref<Target> target;
    float tweenDuration = 0.8f;  // seconds of one block's drop
    int blockShift = 13;         // units the blocks are lifted
    float constructTimeInSeconds = 0;
    float safetyTime = 0.2f;

    void Awake() override;

    void ToggleSceneON_OFF(bool val);
    engine::Routine MoveBlocksDown();
    engine::Routine WaitToActivateScene(float seconds);
    // Fisher-Yates with the run's random numbers: i swaps with j in [i, n).
    template <class T>
    static std::vector<T>& ShuffleBlocksArray(std::vector<T>& list);
    void ShowTutText();
};

#include "engine/core/Random.h"

template <class T>
std::vector<T>& LevelStart::ShuffleBlocksArray(std::vector<T>& list) {
    int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) std::swap(list[i], list[engine::Rng().Range(i, n)]);
    return list;
}
