/*
 * Asks for the player's name before the game starts. ShowInputNamePanel opens the panel and puts
 * the keyboard in its field, and Update keeps the OK button in line with the text. ClickedOK
 * stores an accepted name and starts the game through the StartScreenController, while
 * HideInputNamePanel goes back to the start canvas and stores nothing.
 */
#include "records/PanelEnterName.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/interface/Button.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/InputField.h"
#include "engine/interface/UiSystem.h"
#include "menus/StartScreenController.h"
#include "records/PlayerPrefsController.h"

void PanelEnterName::Configure(engine::PropReader& r) { ReadFields(r); }

void PanelEnterName::Awake() {
    panelBackground = Owner().GetComponent<engine::Image>();
    if (panelBackground) panelBackground->SetEnabled(false);
    if (inputNamePanel) inputNamePanel->SetActive(false);
}

bool PanelEnterName::IsAcceptedName(std::string_view name) { return !name.empty() && name != PLACEHOLDER_NAME; }

void PanelEnterName::Update() {
    if (!inputField || !buttonOK) return;
    if (!IsAcceptedName(inputField->Text())) {
        buttonOK->SetInteractable(false);
        // Leaving here also keeps Submit from being looked at while the name is not acceptable.
        return;
    }
    buttonOK->SetInteractable(true);
    // This object's Update does not depend on the panel being open, hence the check that it is
    // showing.
    if (inputNamePanel && inputNamePanel->ActiveInHierarchy() && engine::Input().GetButtonDown("Submit")) ClickedOK();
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
    // Removes a tween left from an earlier opening before the new one takes over the scale.
    engine::Tweens().Kill(*inputNamePanel);
    engine::Tweens().Scale(*inputNamePanel, {1, 1, 1}, tweenDuration).SetEase(engine::Ease::OutElastic).SetUnscaled();
    // The keyboard types into the field at once.
    if (inputField) {
        engine::Ui().SetSelected(inputField.Get());
        inputField->ActivateInputField();
    }
}

void PanelEnterName::HideInputNamePanel() {
    if (panelBackground) panelBackground->SetEnabled(false);
    if (inputNamePanel) inputNamePanel->SetActive(false);
    if (auto* start = engine::Scenes().Active().FindObjectOfType<StartScreenController>()) start->ShowStartCanvas();
}
