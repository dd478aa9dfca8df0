#include "GameModules.h"
#include "engine/SceneManager.h"

// Portals and walking creatures.
void RegisterDevicesModule() {
}
