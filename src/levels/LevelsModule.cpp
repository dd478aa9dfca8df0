/*
 * Makes the level behaviours known to the engine by adding their types to its component registry;
 * no instance is created here. A further behaviour needs both its header and its own Add line,
 * since nothing in this function finds types by itself.
 */
#include "GameModules.h"
#include "engine/core/SceneManager.h"
#include "levels/Block.h"
#include "levels/CenterCollision.h"
#include "levels/KillPlane.h"
#include "levels/LevelController.h"
#include "levels/LevelEnd.h"
#include "levels/LevelStart.h"
#include "levels/RestartLevel.h"
#include "levels/SceneLoader.h"
#include "levels/ScreenBorder.h"
#include "levels/Target.h"

void RegisterLevelsModule() {
    engine::ComponentRegistry::Add<LevelController>();
    engine::ComponentRegistry::Add<SceneLoader>();
    engine::ComponentRegistry::Add<RestartLevel>();
    engine::ComponentRegistry::Add<LevelStart>();
    engine::ComponentRegistry::Add<LevelEnd>();
    engine::ComponentRegistry::Add<Block>();
    engine::ComponentRegistry::Add<ScreenBorder>();
    engine::ComponentRegistry::Add<KillPlane>();
    engine::ComponentRegistry::Add<Target>();
    engine::ComponentRegistry::Add<CenterCollision>();
}
