/*
 * Adds Portal and AutoMove to the component registry, one Add call for each type.
 */
#include "GameModules.h"
#include "engine/core/SceneManager.h"
#include "hazards/AutoMove.h"
#include "hazards/Portal.h"

// Portals and walking creatures.
void RegisterDevicesModule() {
    engine::ComponentRegistry::Add<Portal>();
    engine::ComponentRegistry::Add<AutoMove>();
}
