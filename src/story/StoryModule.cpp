/*
 * Makes the story components known to the engine's registry and publishes the one operation they
 * offer by name. RegisterStoryModule only fills these tables; it creates no component and starts
 * nothing. Each type registered here has its header included above, so a new story component needs
 * both an include and an Add line.
 */
#include "GameModules.h"
#include "engine/core/SceneManager.h"
#include "engine/interface/UiEvent.h"
#include "story/EndCollision.h"
#include "story/IntroCameraSwitch.h"
#include "story/IntroManager.h"
#include "story/IntroMiniTuffin.h"
#include "story/IntroTouchLayer.h"
#include "story/IntroTuffinDetectWall.h"
#include "story/Logo.h"
#include "story/LogoFadeEffect.h"
#include "story/LookMirrorTrigger.h"
#include "story/MirrorEvent.h"
#include "story/OutroTrigger.h"
#include "story/PlayerIntroMovement.h"
#include "story/ShowSpeechBubble.h"
#include "story/SpeechBubble.h"
#include "story/SplashController.h"
#include "story/TriggerFadeSprite.h"
#include "story/TriggerFadeText.h"
#include "story/WalkPrompt.h"
#include "story/WaveTrigger.h"
#include "story/WhiteScreen.h"

void RegisterStoryModule() {
    using engine::Operations;
    // Add names the type as a template argument, so leaving a line out still compiles and the gap
    // shows only when the program runs.
    engine::ComponentRegistry::Add<EndCollision>();
    engine::ComponentRegistry::Add<IntroCameraSwitch>();
    engine::ComponentRegistry::Add<IntroManager>();
    engine::ComponentRegistry::Add<IntroMiniTuffin>();
    engine::ComponentRegistry::Add<IntroTouchLayer>();
    engine::ComponentRegistry::Add<IntroTuffinDetectWall>();
    engine::ComponentRegistry::Add<Logo>();
    engine::ComponentRegistry::Add<LogoFadeEffect>();
    engine::ComponentRegistry::Add<LookMirrorTrigger>();
    engine::ComponentRegistry::Add<MirrorEvent>();
    engine::ComponentRegistry::Add<OutroTrigger>();
    engine::ComponentRegistry::Add<PlayerIntroMovement>();
    engine::ComponentRegistry::Add<ShowSpeechBubble>();
    engine::ComponentRegistry::Add<SpeechBubble>();
    engine::ComponentRegistry::Add<SplashController>();
    engine::ComponentRegistry::Add<TriggerFadeSprite>();
    engine::ComponentRegistry::Add<TriggerFadeText>();
    engine::ComponentRegistry::Add<WalkPrompt>();
    engine::ComponentRegistry::Add<WaveTrigger>();
    engine::ComponentRegistry::Add<WhiteScreen>();
    // The operation is found by this string, so renaming it means changing whatever refers to
    // "SkipIntro" as well; the compiler checks only the method behind it.
    Operations::Add<IntroManager>("SkipIntro", &IntroManager::Skip);
}
