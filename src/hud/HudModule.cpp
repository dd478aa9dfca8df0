/*
 * One call adds the HUD behaviours to the engine's component registry. The list is kept by hand: a
 * new behaviour needs both its include and its own Add line here.
 */
#include "GameModules.h"
#include "engine/core/SceneManager.h"
#include "hud/DiplayCurrentLevel.h"
#include "hud/DisplayInstruction.h"
#include "hud/DisplayPrototypeInfo.h"
#include "hud/DisplayVersion.h"
#include "hud/LevelTimeDisplay.h"
#include "hud/ResizeUIOnStart.h"
#include "hud/TutText.h"
#include "hud/TweenUIPosOnStart.h"

void RegisterHudModule() {
    engine::ComponentRegistry::Add<DiplayCurrentLevel>();
    engine::ComponentRegistry::Add<DisplayInstruction>();
    engine::ComponentRegistry::Add<DisplayPrototypeInfo>();
    engine::ComponentRegistry::Add<DisplayVersion>();
    engine::ComponentRegistry::Add<LevelTimeDisplay>();
    engine::ComponentRegistry::Add<ResizeUIOnStart>();
    engine::ComponentRegistry::Add<TutText>();
    engine::ComponentRegistry::Add<TweenUIPosOnStart>();
}
