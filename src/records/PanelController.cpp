/*
 * Opens and closes the pause and record panels over a level and keeps the level's time in step
 * with them. Showing a panel freezes time through the level controller. Hiding one starts its
 * closing animation, lets time continue and leaves WaitToContinueScene to switch the objects off
 * after delayTime. The Cancel button drives only the pause panel.
 */
#include "records/PanelController.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/interface/Graphic.h"
#include "levels/LevelController.h"
#include "menus/PausePanel.h"

void PanelController::Configure(engine::PropReader& r) { ReadFields(r); }

void PanelController::Awake() {
    engine::Scene& scene = engine::Scenes().Active();
    levelController = scene.FindObjectOfType<LevelController>();
    sFXManager = scene.FindObjectOfType<SFXManager>();
    panelBackground = Owner().GetComponent<engine::Image>();
    if (panelBackground) panelBackground->SetEnabled(false);
    if (pausePanel) pausePanel->SetActive(false);
}

bool PanelController::PausePanelShown() const { return pausePanel && pausePanel->ActiveSelf(); }
bool PanelController::RecordPanelShown() const { return recordPanel && recordPanel->ActiveSelf(); }

void PanelController::Update() {
    if (!engine::Input().GetButtonUp("Cancel")) return;
    engine::Log::Info("Cancel pressed");
    // The level is over while the record panel waits for its answer; a
    // pause closed on top of it would hide it and leave the level waiting.
    if (RecordPanelShown() && !PausePanelShown()) return;
    if (PausePanelShown()) HidePausePanel();
    else ShowPausePanel();
}

void PanelController::ShowPausePanel() {
    if (sFXManager) sFXManager->PlaySound_PopUp();
    if (levelController) levelController->FreezeTime();
    if (panelBackground) panelBackground->SetEnabled(true);
    if (pausePanel) pausePanel->SetActive(true);
}

// The panel stays active while it animates out, although the level's time is already told to
// continue.
void PanelController::HidePausePanel() {
    if (pausePanel)
        if (auto* panel = pausePanel->GetComponent<PausePanel>()) panel->TweenOutPausePanel(delayTime);
    if (levelController) levelController->ContinueTime();
    StartRoutine(WaitToContinueScene());
}

// Both closing paths end here, so it switches off both panels and the background, whichever was
// open. Waiting delayTime gives the closing tween its full length before the object disappears.
engine::Routine PanelController::WaitToContinueScene() {
    co_await engine::WaitForSeconds{delayTime};
    if (panelBackground) panelBackground->SetEnabled(false);
    if (pausePanel) pausePanel->SetActive(false);
    if (recordPanel) recordPanel->SetActive(false);
}

void PanelController::ShowRecordPanel() {
    // Freezing time with no panel to answer would leave the level stuck, so it is ended at once.
    if (!recordPanel) {
        if (levelController) levelController->EndLevelWithoutUploadingBestTime();
        return;
    }
    if (sFXManager) sFXManager->PlaySound_NewRecord();
    if (levelController) levelController->FreezeTime();
    if (panelBackground) panelBackground->SetEnabled(true);
    recordPanel->SetActive(true);
    // With the default shift of 0.2 the panel starts at 0.8 and springs to 1. The tween is
    // unscaled because game time has just been frozen.
    const float shrunk = 1 - tweenScaleShift;
    recordPanel->SetLocalScale({shrunk, shrunk, 1});
    engine::Tweens().Scale(*recordPanel, {1, 1, 1}, delayTime).SetEase(engine::Ease::OutElastic).SetUnscaled();
}

void PanelController::HideRecordPanel() {
    if (recordPanel) {
        const float shrunk = 1 - tweenScaleShift;
        // An opening tween that is still running would compete with the closing one for the same
        // scale.
        engine::Tweens().Kill(*recordPanel);
        engine::Tweens().Scale(*recordPanel, {shrunk, shrunk, 1}, delayTime).SetEase(engine::Ease::InElastic).SetUnscaled();
    }
    if (levelController) levelController->ContinueTime();
    StartRoutine(WaitToContinueScene());
}
