/*
 * Registers this module's component types with the engine and binds operation names to the methods
 * that buttons call. Scene data refers to the operations by these strings, so a name that changes
 * here must change there too.
 */
#include "GameModules.h"
#include "engine/core/SceneManager.h"
#include "engine/interface/UiEvent.h"
#include "records/Ghost.h"
#include "records/GlobalTimeSlider.h"
#include "records/PanelController.h"
#include "records/PanelEnterName.h"
#include "records/PersonalTimeSlider.h"
#include "records/RecordPanel.h"
#include "records/UploadStatus.h"

void RegisterRecordsModule() {
    using engine::Operations;
    engine::ComponentRegistry::Add<GlobalTimeSlider>();
    engine::ComponentRegistry::Add<PersonalTimeSlider>();
    engine::ComponentRegistry::Add<PanelController>();
    engine::ComponentRegistry::Add<RecordPanel>();
    engine::ComponentRegistry::Add<PanelEnterName>();
    engine::ComponentRegistry::Add<UploadStatus>();
    engine::ComponentRegistry::Add<Ghost>();
    // What the panels' buttons may call from scene data.
    Operations::Add<GlobalTimeSlider>("EnterScene", &GlobalTimeSlider::EnterScene);
    Operations::Add<PanelController>("ShowPausePanel", &PanelController::ShowPausePanel);
    Operations::Add<PanelController>("HidePausePanel", &PanelController::HidePausePanel);
    Operations::Add<PanelController>("TogglePausePanel", &PanelController::TogglePausePanel);
    Operations::Add<UploadStatus>("Retry", &UploadStatus::Retry);
    Operations::Add<PanelController>("HideRecordPanel", &PanelController::HideRecordPanel);
    // Yes and No do not close the panel themselves; that is the separate HideRecordPanel
    // operation, so a button needs both.
    Operations::Add<RecordPanel>("Yes", &RecordPanel::Yes);
    Operations::Add<RecordPanel>("No", &RecordPanel::No);
    // The lambda takes the value an event carries and drops it, because ClickedOK reads the text
    // from the input field itself.
    Operations::Add<PanelEnterName>("ClickedOK", [](PanelEnterName& p, const engine::UiValue&) { p.ClickedOK(); });
    Operations::Add<PanelEnterName>("HideInputNamePanel", &PanelEnterName::HideInputNamePanel);
}
