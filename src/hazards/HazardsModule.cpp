#include "GameModules.h"
#include "engine/Layers.h"
#include "engine/SceneManager.h"
#include "hazards/Enemy.h"
#include "hazards/Gear.h"
#include "hazards/Laser.h"
#include "hazards/LaserCharge.h"
#include "hazards/SpikeSensor.h"
#include "hazards/SwitchBlock.h"

namespace {

// The hero's punch and shift zones remember whatever reported last in a
// physics step, so they must not see a laser emitter's probe target or a
// spike's trigger: a zone beside either would lose the block it touches.
// A spike's trigger overlaps its own solid part, and spikes stand side by
// side: spikes never see one another, so a spike reports only visitors.
void SetUpHazardLayers() {
    using engine::Layers;
    const int zones = Layers::Index("PlayerSensor");
    const int spike = Layers::Index("Spike");
    for (const char* name : {"Laser", "Spike"}) Layers::SetInteract(zones, Layers::Index(name), false);
    Layers::SetInteract(spike, spike, false);
}

}  // namespace

void RegisterHazardsModule() {
    SetUpHazardLayers();
    engine::ComponentRegistry::Add<Laser>();
    engine::ComponentRegistry::Add<LaserCharge>();
    engine::ComponentRegistry::Add<Enemy>();
    engine::ComponentRegistry::Add<SpikeSensor>();
    engine::ComponentRegistry::Add<Gear>();
    engine::ComponentRegistry::Add<SwitchBlock>();
}
