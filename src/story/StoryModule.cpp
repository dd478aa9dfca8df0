#include "GameModules.h"
#include "engine/SceneManager.h"
#include "story/EndCollision.h"
#include "story/OutroTrigger.h"
#include "story/TriggerFadeSprite.h"
#include "story/WhiteScreen.h"
#include "story/Logo.h"
#include "story/LogoFadeEffect.h"
#include "story/SplashController.h"
#include "story/TriggerFadeText.h"

void RegisterStoryModule() {
    engine::ComponentRegistry::Add<Logo>();
    engine::ComponentRegistry::Add<LogoFadeEffect>();
    engine::ComponentRegistry::Add<SplashController>();
    engine::ComponentRegistry::Add<TriggerFadeText>();
    engine::ComponentRegistry::Add<EndCollision>();
    engine::ComponentRegistry::Add<OutroTrigger>();
    engine::ComponentRegistry::Add<TriggerFadeSprite>();
    engine::ComponentRegistry::Add<WhiteScreen>();
}
