/*
 * Puts seven component types of this folder into the engine's component registry, one call for
 * each. RegisterPlatformModule has to run before anything looks these types up there, and a new
 * platform component needs its own line in it.
 */
#include "GameModules.h"
#include "engine/core/SceneManager.h"
#include "platform/CursorVisibility.h"
#include "platform/DetectPlatform.h"
#include "platform/DeviceHint.h"
#include "platform/DisplaySpriteByPlatform.h"
#include "platform/GameDebugging.h"
#include "platform/GamepadDetection.h"
#include "platform/PlatformSettings.h"

void RegisterPlatformModule() {
    engine::ComponentRegistry::Add<GamepadDetection>();
    engine::ComponentRegistry::Add<DetectPlatform>();
    engine::ComponentRegistry::Add<DisplaySpriteByPlatform>();
    engine::ComponentRegistry::Add<PlatformSettings>();
    engine::ComponentRegistry::Add<GameDebugging>();
    engine::ComponentRegistry::Add<CursorVisibility>();
    engine::ComponentRegistry::Add<DeviceHint>();
}
