/*
 * Registers the six hazard component types, Laser through SwitchBlock, with the component
 * registry; each type has its own Add call, and another would need one too.
 */
#include "GameModules.h"
#include "engine/core/SceneManager.h"
#include "hazards/Enemy.h"
#include "hazards/Gear.h"
#include "hazards/Laser.h"
#include "hazards/LaserCharge.h"
#include "hazards/SpikeSensor.h"
#include "hazards/SwitchBlock.h"

void RegisterHazardsModule() {
    engine::ComponentRegistry::Add<Laser>();
    engine::ComponentRegistry::Add<LaserCharge>();
    engine::ComponentRegistry::Add<Enemy>();
    engine::ComponentRegistry::Add<SpikeSensor>();
    engine::ComponentRegistry::Add<Gear>();
    engine::ComponentRegistry::Add<SwitchBlock>();
}
