#pragma once
// Ends a won level: construct levels clear the actors and fly the blocks
// out before the next scene loads; other levels hand over at once. A named
// next scene is loaded in the background from the level's start.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class LevelController;
class SceneLoader;
class MoveBlock;
class Block;
class Player;
class Enemy;
class Target;
class LaserCharge;

class LevelEnd : public engine::Behaviour {
public:
    ENGINE_COMPONENT(LevelEnd)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(isConstructLevel, NextSceneName, blockShift)

    bool isConstructLevel = false;
    std::string NextSceneName;
    engine::Ref<LevelController> levelController;
    engine::Ref<SceneLoader> sceneLoader;
    std::vector<engine::Ref<MoveBlock>> moveBlocks;
    std::vector<engine::Ref<Block>> blocks;
    engine::Ref<Player> player;
    std::vector<engine::Ref<Enemy>> enemys;
    engine::Ref<Target> target;
    std::vector<engine::Ref<LaserCharge>> laserCharges;  // every active charge at creation
    int blockShift = 10;                                 // units the blocks fly up

    void Awake() override;
    void EndSene();
    void HideTutText();
    void HideStoryTexts();
    void FadeOutStoryMusic();
    void DisableEntities();
    void DisableLasers();
    void LoadNextLevel();

private:
    engine::Routine MoveBlocksUp();
    engine::Routine WaitToLoadNextLevel();
};
