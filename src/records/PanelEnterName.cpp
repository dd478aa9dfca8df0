#include "records/PanelEnterName.h"

#include <utility>

#include "common/NameText.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/interface/Button.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/InputField.h"
#include "engine/interface/ModalPanel.h"
#include "engine/interface/UiSystem.h"
#include "menus/MenuSelection.h"
#include "menus/OnScreenKeyboard.h"
#include "menus/StartScreenController.h"
#include "records/PlayerPrefsController.h"

void PanelEnterName::Configure(engine::PropReader& r) { ReadFields(r); }

void PanelEnterName::Awake() {
    panelBackground = Owner().GetComponent<engine::Image>();
    if (panelBackground) panelBackground->SetEnabled(false);
    if (inputNamePanel) inputNamePanel->SetActive(false);
}

bool PanelEnterName::IsAcceptedName(std::string_view name) {
    return name != PLACEHOLDER_NAME && common::NameFault(name) == nullptr;
}

void PanelEnterName::Update() {
    const bool shown = inputNamePanel && inputNamePanel->ActiveInHierarchy();
    const bool editing = inputField && inputField->IsFocused();
    const bool editedThen = std::exchange(editedBefore, editing);
    // A pad cannot type: its B leaves the field (Backspace reads as no
    // "Fire2" while the field takes the keys, so this is only the pad's).
    if (shown && editing && engine::Input().GetButtonDown("Fire2")) {
        inputField->DeactivateInputField();
        return;
    }
    if (shown && !editing && !editedThen && (engine::Input().GetButtonDown("Fire2") || engine::Input().GetButtonDown("Cancel"))) {
        HideInputNamePanel();
        return;
    }
    if (!inputField || !buttonOK) return;
    const bool accepted = IsAcceptedName(inputField->Text());
    buttonOK->SetInteractable(accepted);
    if (keyboard) keyboard->SetOKInteractable(accepted);
    if (!accepted) return;
    // Submit is the field's Enter; on an on-screen key it only presses the key.
    if (shown && engine::Input().GetButtonDown("Submit") && engine::Ui().Selected() == inputField.Get()) ClickedOK();
}

void PanelEnterName::ClickedOK() {
    // Submit can arrive twice in a frame (the field's own Enter and the
    // button); only a shown panel with an accepted name starts the game.
    if (!inputField || !IsAcceptedName(inputField->Text())) return;
    if (!inputNamePanel || !inputNamePanel->ActiveInHierarchy()) return;
    // Stored before StartGame so that the name is already set when the game begins.
    PlayerPrefsController::SetPlayerName(inputField->Text());
    // Hiding the panel makes a second call in the same frame stop at the check above.
    inputNamePanel->SetActive(false);
    if (auto* start = engine::Scenes().Active().FindObjectOfType<StartScreenController>()) start->StartGame();
}

void PanelEnterName::ShowInputNamePanel() {
    if (panelBackground) panelBackground->SetEnabled(true);
    if (!inputNamePanel) return;
    inputNamePanel->SetActive(true);
    const float shrunk = 1 - tweenScaleShift;
    inputNamePanel->SetLocalScale({shrunk, shrunk, 1});
    engine::Tweens().Kill(*inputNamePanel);
    engine::Tweens().Scale(*inputNamePanel, {1, 1, 1}, tweenDuration).SetEase(engine::Ease::OutElastic).SetUnscaled();
    auto* modal = inputNamePanel->GetComponent<engine::ModalPanel>();
    engine::Button* firstKey = keyboard ? keyboard->FirstKey() : nullptr;
    if (firstKey && (menus::GamepadInUse() || engine::App().touchControls)) {
        // A pad or a finger writes with the on-screen keys; a focused field
        // would take the pad's navigation.
        engine::Ui().SetSelected(firstKey);
        if (modal) modal->defaultSelected = &firstKey->Owner();
        return;
    }
    // The keyboard types into the field at once.
    if (inputField) {
        engine::Ui().SetSelected(inputField.Get());
        inputField->ActivateInputField();
        if (modal) modal->defaultSelected = &inputField->Owner();
    }
}

void PanelEnterName::HideInputNamePanel() {
    if (inputField) inputField->DeactivateInputField();
    if (panelBackground) panelBackground->SetEnabled(false);
    if (inputNamePanel) inputNamePanel->SetActive(false);
    if (auto* start = engine::Scenes().Active().FindObjectOfType<StartScreenController>()) start->ShowStartCanvas();
}
