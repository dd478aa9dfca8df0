#include "GameModules.h"
#include "engine/SceneManager.h"
#include "menus/PressToStart.h"

void RegisterMenusModule() {
    engine::ComponentRegistry::Add<PressToStart>();
}
