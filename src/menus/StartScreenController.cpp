/*
 * Runs the main menu: reads saved progress and settings on start, swaps canvases, loads levels and
 * holds risky choices for a yes or no. Start finds sceneLoader and works out lastLevel, so the
 * handlers that load a scene rely on it having run. Ask keeps the chosen action in pendingAction
 * until ConfirmYes or ConfirmNo empties it, and Update reads the same string to know whether a
 * question is open.
 */
#include "menus/StartScreenController.h"

#include <algorithm>
#include <utility>

#include "audio/StartMusic.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/Button.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/UiSystem.h"
#include "levels/SceneLoader.h"
#include "menus/BuiltLevels.h"
#include "menus/ButtonController.h"
#include "menus/MenuSelection.h"
#include "menus/OptionsController.h"
#include "records/LoadFullSQRTable.h"
#include "records/PanelEnterName.h"
#include "records/PlayerPrefsController.h"

using engine::Log;

void StartScreenController::Configure(engine::PropReader& r) { ReadFields(r); }

void StartScreenController::Awake() {
    // Touch devices have no controls screen.
    if (engine::App().IsAndroid() && controlsButton) controlsButton->SetActive(false);
    if (confirmPanel) confirmPanel->SetActive(false);
}

void StartScreenController::Start() {
    engine::App().ShowCursor(true);
    engine::CurrentTime().timeScale = 1;  // a paused level may have sent us here
    sceneLoader = engine::Scenes().Active().FindObjectOfType<SceneLoader>();

    if (PlayerPrefsController::CheckMaxLevel()) {
        lastLevel = ContinueLevel(PlayerPrefsController::GetMaxLevel());
        Log::Info("Last Level: " + std::to_string(lastLevel));
    } else {
        // Without progress lastLevel stays 0 and both buttons are greyed. This has to come before
        // SelectStartButton below, because DefaultButton passes over a Continue button that is not
        // interactable.
        for (engine::Button* button : {continueButton.Get(), sceneSelectionButton.Get()}) {
            if (!button) continue;
            button->SetInteractable(false);
            if (auto* label = button->Owner().GetComponentInChildren<engine::TextLabel>()) label->color = {0.5f, 0.5f, 0.5f, 1};
        }
    }
    // The check on the music setting stands for all three: when it fails the defaults are written
    // together, otherwise the player's choices are left alone.
    if (!PlayerPrefsController::CheckToggleMusic()) {
        PlayerPrefsController::SetToggleMusic(1);
        PlayerPrefsController::SetToggleSFX(1);
        PlayerPrefsController::SetToggleHighlight(0);
    }
    LoadFullSQRTable::LoadTimes(*this);
    // The menu's music comes in as the menu opens.
    if (auto* music = engine::Scenes().Active().FindObjectOfType<StartMusic>()) music->FadeMusicIn();
    // Keyboard and gamepad players need a control to start from.
    StartRoutine(SelectStartButton());
}

void StartScreenController::Update() {
    // Back on the confirmation answers No (Backspace, pad B, Escape).
    if (confirmPanel && confirmPanel->ActiveInHierarchy() && !pendingAction.empty() &&
        (engine::Input().GetButtonDown("Fire2") || engine::Input().GetButtonDown("Cancel")))
        ConfirmNo();
    // Android skips the tinting below, but the Back answer above still works there.
    if (engine::App().IsAndroid()) return;
    const bool pad = menus::GamepadInUse();
    for (ButtonController* button : engine::Scenes().Active().FindObjectsOfType<ButtonController>()) {
        if (pad) button->ActivateSelectColor();
        else button->DeactivateSelectColor();
    }
}

// With levels 1 to 10 built, a maxLevel of 7 gives 8, while 10 gives 11, which is not built and is
// cut back to 10. The max calls hold the result at 1 or more, even for a negative maxLevel.
int StartScreenController::ContinueLevel(int maxLevel) {
    const int next = std::max(1, maxLevel + 1);
    if (menus::LevelIsBuilt(next)) return next;
    return std::max(1, std::min(next, menus::LastBuiltLevel()));
}

void StartScreenController::StartGame() {
    if (!PlayerPrefsController::CheckPlayerName()) {
        if (auto* panel = engine::Scenes().Active().FindObjectOfType<PanelEnterName>()) panel->ShowInputNamePanel();
        return;
    }
    if (!sceneLoader) return;
    if (startGameWithStory) sceneLoader->LoadIntroScene();
    else sceneLoader->LoadFirstLevel();
}

void StartScreenController::ContinueGame() {
    if (sceneLoader) sceneLoader->LoadSceneByID(lastLevel);
}

// The other canvases go off before the wanted one comes on. The wanted one is left out of the
// loop, so it is not switched off and on again when it already shows. A null canvas hides all
// five.
void StartScreenController::ShowOnly(engine::SceneObject* canvas) {
    for (engine::SceneObject* c :
         {startCanvas.Get(), sceneCanvas.Get(), optionsCanvas.Get(), infoCanvas.Get(), controlsCanvas.Get()})
        if (c && c != canvas) c->SetActive(false);
    if (canvas) canvas->SetActive(true);
}

void StartScreenController::ShowSceneCanvas() { ShowOnly(sceneCanvas.Get()); }

void StartScreenController::ShowOptionsCanvas() {
    ShowOnly(optionsCanvas.Get());
    if (optionsController) optionsController->UpdateOptionsController();
}

void StartScreenController::ShowInfoCanvas() { ShowOnly(infoCanvas.Get()); }
void StartScreenController::ShowControlsCanvas() { ShowOnly(controlsCanvas.Get()); }

void StartScreenController::ShowStartCanvas() {
    ShowOnly(startCanvas.Get());
    StartRoutine(SelectStartButton());
}

void StartScreenController::QuitGame() { engine::App().Quit(); }

void StartScreenController::ResetAllPrefs() { engine::Prefs().DeleteAll(); }

void StartScreenController::MaxLevel() { PlayerPrefsController::SetMaxLevel(MAX_LEVEL_UNLOCKED); }

// A greyed or hidden Continue cannot serve as the starting control, so both states are tested. The
// result is null when startButton is unset.
engine::Button* StartScreenController::DefaultButton() const {
    if (continueButton && continueButton->IsInteractable() && continueButton->Owner().ActiveInHierarchy())
        return continueButton.Get();
    return startButton.Get();
}

engine::Routine StartScreenController::SelectStartButton() { return menus::SelectNextFrame(DefaultButton()); }

void StartScreenController::Ask(const std::string& action, const std::string& message) {
    // With no panel to ask on, the action counts as confirmed and runs at once.
    if (!confirmPanel) {
        pendingAction = action;
        ConfirmYes();
        return;
    }
    pendingAction = action;
    // Read before the selection moves to No; otherwise ConfirmNo would send the selection back to
    // a button on the closed panel.
    askedFrom = engine::Ui().Selected();
    if (confirmText) confirmText->SetMessage(message);
    confirmPanel->SetActive(true);
    // Opens on the harmless answer: an Enter too many keeps everything.
    engine::Ui().SetSelected(confirmNo.Get());
    StartRoutine(menus::SelectNextFrame(confirmNo));
}

void StartScreenController::AskResetAllPrefs() { Ask("ResetAllPrefs", "menu.confirm.reset"); }
void StartScreenController::AskMaxLevel() { Ask("MaxLevel", "menu.confirm.unlock"); }
void StartScreenController::AskQuitGame() { Ask("QuitGame", "menu.confirm.quit"); }

void StartScreenController::ConfirmYes() {
    // Emptying pendingAction first means that a second Yes finds no action and returns without
    // running anything.
    const std::string action = std::exchange(pendingAction, {});
    if (confirmPanel) confirmPanel->SetActive(false);
    if (action == "QuitGame") {
        QuitGame();
        return;
    }
    if (action == "ResetAllPrefs") ResetAllPrefs();
    else if (action == "MaxLevel") MaxLevel();
    else return;
    // The buttons' states (greyed or not) and continue's level are set when
    // the screen opens: open it again so they follow the change.
    if (sceneLoader) sceneLoader->LoadMainMenu();
}

// askedFrom is empty if nothing was selected when the question opened; the default button then
// takes the selection.
void StartScreenController::ConfirmNo() {
    pendingAction.clear();
    if (confirmPanel) confirmPanel->SetActive(false);
    // Back where the player asked from.
    engine::Ref<engine::Selectable> back = askedFrom ? askedFrom : engine::Ref<engine::Selectable>(DefaultButton());
    askedFrom = nullptr;
    StartRoutine(menus::SelectNextFrame(back));
}
