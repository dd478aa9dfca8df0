#include "GameModules.h"
#include "engine/SceneManager.h"
#include "story/SplashController.h"

void RegisterStoryModule() {
    engine::ComponentRegistry::Add<SplashController>();
}
