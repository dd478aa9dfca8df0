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
    // Back (Backspace, pad B) closes the pause as Resume does. On the record
    // offer it does nothing: neither answer may be given by a stray Back.
    if (engine::Input().GetButtonDown("Fire2") && PausePanelOpen()) {
        HidePausePanel();
        return;
    }
    if (!engine::Input().GetButtonUp("Cancel")) return;
    engine::Log::Info("Cancel pressed");
    // The level is over while the record panel waits for its answer; a
    // pause over it would restore the time scale or hide it and leave the
    // level waiting for ever.
    if (RecordPanelShown()) return;
    TogglePausePanel();
}

void PanelController::TogglePausePanel() {
    if (PausePanelOpen()) HidePausePanel();
    else ShowPausePanel();
}

void PanelController::UpdateBackground() {
    if (panelBackground) panelBackground->SetEnabled(PausePanelShown() || RecordPanelShown());
}

void PanelController::ShowPausePanel() {
    if (RecordPanelShown()) return;
    if (sFXManager) sFXManager->PlaySound_PopUp();
    if (levelController) levelController->FreezeTime();
    // Shown again while it shrank out: the pending hide no longer applies.
    ++pauseShows;
    pauseClosing = false;
    if (pausePanel) {
        if (pausePanel->ActiveSelf()) pausePanel->SetActive(false);  // pops in anew
        pausePanel->SetActive(true);
    }
    UpdateBackground();
}

void PanelController::HidePausePanel() {
    if (!PausePanelOpen()) return;
    pauseClosing = true;
    if (auto* panel = pausePanel->GetComponent<PausePanel>()) panel->TweenOutPausePanel(delayTime);
    if (levelController) levelController->ContinueTime();
    StartRoutine(WaitToContinueScene(pausePanel.Get(), pauseShows));
}

void PanelController::PutAwayPausePanel() {
    ++pauseShows;
    pauseClosing = false;
    if (pausePanel) pausePanel->SetActive(false);
    UpdateBackground();
}

// Real time: the record panel may freeze the time scale while it waits.
engine::Routine PanelController::WaitToContinueScene(engine::SceneObject* panel, int shown) {
    engine::Ref<engine::SceneObject> which(panel);
    co_await engine::WaitForSecondsRealtime{delayTime};
    if (!which) co_return;
    if (which.Get() == pausePanel.Get()) {
        if (shown != pauseShows) co_return;
        pauseClosing = false;
    } else if (shown != recordShows) {
        co_return;
    }
    which->SetActive(false);
    UpdateBackground();
}

void PanelController::ShowRecordPanel() {
    if (!recordPanel) {
        if (levelController) levelController->EndLevelWithoutUploadingBestTime();
        return;
    }
    // A pause panel open or shrinking out goes at once: the offer holds
    // the player now.
    if (PausePanelShown()) PutAwayPausePanel();
    if (sFXManager) sFXManager->PlaySound_NewRecord();
    if (levelController) levelController->FreezeTime();
    ++recordShows;
    recordPanel->SetActive(true);
    UpdateBackground();
    const float shrunk = 1 - tweenScaleShift;
    recordPanel->SetLocalScale({shrunk, shrunk, 1});
    engine::Tweens().Scale(*recordPanel, {1, 1, 1}, delayTime).SetEase(engine::Ease::OutElastic).SetUnscaled();
}

void PanelController::HideRecordPanel() {
    if (!RecordPanelShown()) return;
    const float shrunk = 1 - tweenScaleShift;
    engine::Tweens().Kill(*recordPanel);
    engine::Tweens().Scale(*recordPanel, {shrunk, shrunk, 1}, delayTime).SetEase(engine::Ease::InElastic).SetUnscaled();
    if (levelController) levelController->ContinueTime();
    StartRoutine(WaitToContinueScene(recordPanel.Get(), recordShows));
}
