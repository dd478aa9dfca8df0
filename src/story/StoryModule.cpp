#include "GameModules.h"
#include "engine/SceneManager.h"
#include "story/Logo.h"
#include "story/LogoFadeEffect.h"
#include "story/SplashController.h"
#include "story/TriggerFadeText.h"

void RegisterStoryModule() {
    engine::ComponentRegistry::Add<Logo>();
    engine::ComponentRegistry::Add<LogoFadeEffect>();
    engine::ComponentRegistry::Add<SplashController>();
    engine::ComponentRegistry::Add<TriggerFadeText>();
}
