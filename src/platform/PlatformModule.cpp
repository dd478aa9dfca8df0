#include "GameModules.h"
#include "engine/SceneManager.h"
#include "platform/GamepadDetection.h"

void RegisterPlatformModule() {
    engine::ComponentRegistry::Add<GamepadDetection>();
}
