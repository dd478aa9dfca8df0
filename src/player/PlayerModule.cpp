/*
 * Adds the player-side component types to the component registry and gives the touch button
 * handlers the text names that scene data uses. One function does both: first the Add calls for
 * the types, then the Operations entries, each pairing a string with a method pointer. It creates
 * no scene objects and holds no state.
 */
#include "GameModules.h"
#include "engine/core/SceneManager.h"
#include "engine/interface/UiEvent.h"
#include "player/CollectShiftBlock.h"
#include "player/DestroyBlock.h"
#include "player/HighlightBlock.h"
#include "player/MoveBlock.h"
#include "player/Player.h"
#include "player/PlayerSettings.h"
#include "player/PlayerSpecials.h"
#include "player/Punch.h"
#include "player/ShiftBlocks.h"
#include "player/TouchInputController.h"
#include "player/WallDetection.h"

void RegisterPlayerModule() {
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
    engine::ComponentRegistry::Add<TouchInputController>();
    // What the touch layer's buttons call from scene data.
    using engine::Operations;
    Operations::Add<TouchInputController>("PunchButtonDown", &TouchInputController::PunchButtonDown);
    // The string is the key for scene data and is independent of the method's own name: change it
    // and the data must change with it, letter for letter.
    Operations::Add<TouchInputController>("PunchBottonUp", &TouchInputController::PunchBottonUp);
    Operations::Add<TouchInputController>("ShiftButtonClick", &TouchInputController::ShiftButtonClick);
    Operations::Add<TouchInputController>("RestartLevel", &TouchInputController::RestartLevel);
    Operations::Add<TouchInputController>("PauseButtonClick", &TouchInputController::PauseButtonClick);
}
