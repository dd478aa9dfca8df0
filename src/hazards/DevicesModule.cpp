#include "GameModules.h"
#include "engine/Layers.h"
#include "engine/SceneManager.h"
#include "hazards/AutoMove.h"
#include "hazards/Portal.h"

namespace {

// Portals sit on their own trigger layer. The hero's punch and shift zones
// must not see them (a zone remembers whatever reported last in a step, and
// a portal would clear the block it touches), nor must the blocks' gravity
// sensors (a portal does not hold a block up).
void SetUpPortalLayer() {
    using engine::Layers;
    const int portal = Layers::Index("Portal");
    for (const char* name : {"Portal", "PlayerSensor", "BlockSensor"}) Layers::SetInteract(portal, Layers::Index(name), false);
}

}  // namespace

// Portals and walking creatures.
void RegisterDevicesModule() {
    SetUpPortalLayer();
    engine::ComponentRegistry::Add<Portal>();
    engine::ComponentRegistry::Add<AutoMove>();
}
