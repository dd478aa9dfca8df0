#include "GameModules.h"
#include "engine/Layers.h"
#include "engine/SceneManager.h"
#include "player/CollectShiftBlock.h"
#include "player/DestroyBlock.h"
#include "player/HighlightBlock.h"
#include "player/MoveBlock.h"
#include "player/Player.h"
#include "player/PlayerSettings.h"
#include "player/PlayerSpecials.h"
#include "player/Punch.h"
#include "player/ShiftBlocks.h"
#include "player/WallDetection.h"

namespace {

// The two trigger layers of this folder's templates. A block's gravity
// sensor ("BlockSensor") counts only what can hold a block up: blocks (and a
// special's pickup area), ground, solids, spikes and the hero's body; the
// goal creature is not among them, so a falling block can crush it. The
// hero's punch and shift zones ("PlayerSensor") must not hold blocks up
// either; and since a zone remembers whatever reported last in a step, they
// do not see the gravity sensors, ladders or the hero itself, whose reports
// would clear the block a zone touches.
void SetUpSensorLayers() {
    using engine::Layers;
    const int gravity = Layers::Index("BlockSensor");
    const int zones = Layers::Index("PlayerSensor");
    for (int layer = 0; layer < Layers::MAX; ++layer) Layers::SetInteract(gravity, layer, false);
    for (const char* name : {"Block", "Ground", "Solid", "Spike", "Player"})
        Layers::SetInteract(gravity, Layers::Index(name), true);
    Layers::SetInteract(zones, zones, false);
    for (const char* name : {"Player", "Climbing"}) Layers::SetInteract(zones, Layers::Index(name), false);
}

}  // namespace

void RegisterPlayerModule() {
    SetUpSensorLayers();
    engine::ComponentRegistry::Add<Player>();
    engine::ComponentRegistry::Add<WallDetection>();
    engine::ComponentRegistry::Add<Punch>();
    engine::ComponentRegistry::Add<DestroyBlock>();
    engine::ComponentRegistry::Add<HighlightBlock>();
    engine::ComponentRegistry::Add<PlayerSettings>();
    engine::ComponentRegistry::Add<MoveBlock>();
    engine::ComponentRegistry::Add<CollectShiftBlock>();
    engine::ComponentRegistry::Add<PlayerSpecials>();
    engine::ComponentRegistry::Add<ShiftBlocks>();
}
