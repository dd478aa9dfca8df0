#include "GameModules.h"
#include "engine/SceneManager.h"
#include "hud/DisplayInstruction.h"
#include "hud/TutText.h"

void RegisterHudModule() {
    engine::ComponentRegistry::Add<DisplayInstruction>();
    engine::ComponentRegistry::Add<TutText>();
}
