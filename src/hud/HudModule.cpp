#include "GameModules.h"
#include "engine/Layers.h"
#include "engine/SceneManager.h"
#include "hud/DiplayCurrentLevel.h"
#include "hud/DisplayInstruction.h"
#include "hud/DisplayPrototypeInfo.h"
#include "hud/DisplayVersion.h"
#include "hud/LevelTimeDisplay.h"
#include "hud/ResizeUIOnStart.h"
#include "hud/TutText.h"
#include "hud/TweenUIPosOnStart.h"

void RegisterHudModule() {
    // Instruction areas answer the hero only: other sensors (punch zones,
    // block gravity) must not see them as something in a cell.
    using engine::Layers;
    const int instruction = Layers::Index("Instruction");
    for (int layer = 0; layer < Layers::MAX; ++layer) Layers::SetInteract(instruction, layer, false);
    Layers::SetInteract(instruction, Layers::Index("Player"), true);
    engine::ComponentRegistry::Add<DiplayCurrentLevel>();
    engine::ComponentRegistry::Add<DisplayInstruction>();
    engine::ComponentRegistry::Add<DisplayPrototypeInfo>();
    engine::ComponentRegistry::Add<DisplayVersion>();
    engine::ComponentRegistry::Add<LevelTimeDisplay>();
    engine::ComponentRegistry::Add<ResizeUIOnStart>();
    engine::ComponentRegistry::Add<TutText>();
    engine::ComponentRegistry::Add<TweenUIPosOnStart>();
}
