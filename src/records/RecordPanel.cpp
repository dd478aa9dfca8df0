#include "records/RecordPanel.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/Button.h"
#include "engine/interface/UiSystem.h"
#include "levels/LevelController.h"
#include "menus/ButtonController.h"
#include "platform/GamepadDetection.h"

void RecordPanel::Configure(engine::PropReader& r) { ReadFields(r); }

void RecordPanel::Awake() { levelController = engine::Scenes().Active().FindObjectOfType<LevelController>(); }

void RecordPanel::OnEnable() {
    engine::Scene& scene = engine::Scenes().Active();
    auto* pad = scene.FindObjectOfType<GamepadDetection>();
    if (pad && pad->gamepadEnabled)
        for (ButtonController* button : scene.FindObjectsOfType<ButtonController>()) button->ActivateSelectColor();
    StartRoutine(SelectButton());
}

engine::Routine RecordPanel::SelectButton() {
    co_await engine::NextFrame{};
    // Clearing first makes the button newly selected, so its colour shows.
    engine::Ui().ClearSelection();
    if (standardButton) engine::Ui().SetSelected(standardButton.Get());
}

// The controller takes the first answer only: a second click does not
// upload twice or start a second teardown.
void RecordPanel::Yes() {
    if (levelController) levelController->EndLevelAndUploadRecordToServer();
}

void RecordPanel::No() {
    if (levelController) levelController->EndLevelWithoutUploadingBestTime();
}
