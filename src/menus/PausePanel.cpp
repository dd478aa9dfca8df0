/*
 * Runs the pause panel's scale tweens, its retry button and its default selection. OnEnable starts
 * the pop-in, sets the retry layout and selects a button a frame later; Update then follows the
 * upload offer until TweenOutPausePanel sets `closing`. Showing the panel again clears that flag.
 */
#include "menus/PausePanel.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/interface/Button.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/UiSystem.h"
#include "menus/ButtonController.h"
#include "platform/GamepadDetection.h"
#include "records/UploadStatus.h"

void PausePanel::Configure(engine::PropReader& r) { ReadFields(r); }

void PausePanel::OnEnable() {
    const float shrunk = 1 - tweenScaleShift;
    Owner().SetLocalScale({shrunk, shrunk, 1});
    engine::Tweens().Scale(Owner(), {1, 1, 1}, tweenDuration).SetEase(engine::Ease::OutElastic).SetUnscaled();
    closing = false;
    ShowRetry(UploadStatus::Offering() != nullptr);
    ChangeButtonSelectColor();
    StartRoutine(SelectButton());
}

// A tween left running would go on scaling the panel after it is hidden.
void PausePanel::OnDisable() { engine::Tweens().Kill(Owner()); }

// The outcome may come, and its offer (on real time) end, while the level
// is paused; a panel shrinking out keeps its look.
void PausePanel::Update() {
    if (closing) return;
    const bool offered = UploadStatus::Offering() != nullptr;
    if (retryButton && retryButton->ActiveSelf() != offered) ShowRetry(offered);
}

void PausePanel::ShowRetry(bool offered) {
    if (!retryButton) return;
    retryButton->SetActive(offered);
    // The panel grows upwards: its bottom stays clear of the outcome line.
    if (auto* rect = Owner().GetComponent<engine::RectTransform>()) {
        // The rest values are taken once, before the first growth, so repeated calls start from
        // them and never add up.
        if (!restTaken) {
            restHeight = rect->sizeDelta.y;
            restY = rect->anchoredPosition.y;
            restTaken = true;
        }
        const float grow = offered ? retryHeight : 0;
        rect->sizeDelta.y = restHeight + grow;
        // With a pivot of 0.5 and a growth of 120 the position rises by 60, which leaves the
        // bottom edge where it was.
        rect->anchoredPosition.y = restY + grow * (1 - rect->pivot.y);
    }
}

void PausePanel::RetryUpload() {
    if (UploadStatus* status = UploadStatus::Offering()) status->Retry();
}

void PausePanel::TweenOutPausePanel(float hideDelay) {
    closing = true;
    const float shrunk = 1 - tweenScaleShift;
    // The pop-in may still be running and would pull the scale back towards 1.
    engine::Tweens().Kill(Owner());
    engine::Tweens().Scale(Owner(), {shrunk, shrunk, 1}, hideDelay).SetEase(engine::Ease::InElastic).SetUnscaled();
}

void PausePanel::ChangeButtonSelectColor() {
    auto* pad = engine::Scenes().Active().FindObjectOfType<GamepadDetection>();
    if (!pad || !pad->gamepadEnabled) return;
    for (ButtonController* button : Owner().GetComponentsInChildren<ButtonController>()) button->ActivateSelectColor();
}

engine::Routine PausePanel::SelectButton() {
    co_await engine::NextFrame{};
    engine::Ui().ClearSelection();
    if (standardButton) engine::Ui().SetSelected(standardButton.Get());
}
