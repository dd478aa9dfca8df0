#include "GameModules.h"
#include "engine/SceneManager.h"
#include "story/SplashController.h"
#include "story/TriggerFadeText.h"

void RegisterStoryModule() {
    engine::ComponentRegistry::Add<SplashController>();
    engine::ComponentRegistry::Add<TriggerFadeText>();
}
