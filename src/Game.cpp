#include "Game.h"

#include "engine/EngineComponents.h"
#include "engine/Runtime.h"
#include "levels/LevelController.h"
#include "levels/LevelFile.h"
#include "levels/RestartLevel.h"
#include "levels/SceneLoader.h"
#include "menus/PressToStart.h"
#include "platform/GamepadDetection.h"
#include "story/SplashController.h"

using engine::ComponentRegistry;

void RegisterGame(engine::Runtime& runtime) {
    engine::RegisterEngineComponents();
    ComponentRegistry::Add<LevelController>();
    ComponentRegistry::Add<SceneLoader>();
    ComponentRegistry::Add<RestartLevel>();
    ComponentRegistry::Add<GamepadDetection>();
    ComponentRegistry::Add<SplashController>();
    ComponentRegistry::Add<PressToStart>();
    runtime.scenes->RegisterFormat(".level", &LevelFile::ToScene);
}
