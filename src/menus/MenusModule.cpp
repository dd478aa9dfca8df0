#include "GameModules.h"
#include "engine/SceneManager.h"
#include "engine/ui/UiEvent.h"
#include "menus/ButtonController.h"
#include "menus/PausePanel.h"
#include "menus/PressToStart.h"

void RegisterMenusModule() {
    using engine::Operations;
    engine::ComponentRegistry::Add<PressToStart>();
    engine::ComponentRegistry::Add<PausePanel>();
    engine::ComponentRegistry::Add<ButtonController>();
    // What menu buttons may call from scene data (clicks and pointer events).
    Operations::Add<ButtonController>("TweenToTargetScale", &ButtonController::TweenToTargetScale);
    Operations::Add<ButtonController>("TweenToRestScale", &ButtonController::TweenToRestScale);
    Operations::Add<ButtonController>("PlayClickSound", &ButtonController::PlayClickSound);
    Operations::Add<ButtonController>("ReloadLevel", &ButtonController::ReloadLevel);
    Operations::Add<ButtonController>("LoadMainMenu", &ButtonController::LoadMainMenu);
}
