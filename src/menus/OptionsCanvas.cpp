/*
 * Sets up the options screen's look and focus, while OptionsController handles its values. On
 * opening, the controls get their gamepad colours and the OK button is selected a frame later;
 * after that, Update only watches for the way back.
 */
#include "menus/OptionsCanvas.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/Button.h"
#include "engine/interface/InputField.h"
#include "engine/interface/Toggle.h"
#include "engine/interface/UiSystem.h"
#include "menus/ButtonController.h"
#include "menus/MenuSelection.h"

void OptionsCanvas::Configure(engine::PropReader& r) { ReadFields(r); }

void OptionsCanvas::OnEnable() {
    // Tested only on opening, so a gamepad first used while the screen is open changes no colours
    // until it is enabled again.
    if (menus::GamepadInUse()) {
        // Each reference may be empty, so the loops skip controls the scene does not provide.
        for (engine::Button* b : {buttonOK.Get(), buttonEN.Get(), buttonDE.Get(), buttonFR.Get(), buttonUA.Get(), buttonRU.Get()})
            if (b)
                if (auto* controller = b->Owner().GetComponent<ButtonController>()) controller->ActivateSelectColor();
        for (engine::Toggle* t : {toggleMusic.Get(), toggleSFX.Get(), toggleHighlight.Get(), toggleGhosts.Get()})
            if (t) ChangeSelectColorToggle(*t);
        if (inputFieldName) ChangeSelectColorInput(*inputFieldName);
    }
    StartRoutine(SelectButton(buttonOK));
}

void OptionsCanvas::Update() {
    // Backspace is both "Fire2" and the name field's delete key: while the
    // name is being edited it deletes and does not leave the screen.
    if (engine::Ui().Editing()) return;
    menus::BackToStartOnFire2();
}

// Toggles take the colour for highlighting as well as selection; the input field below changes its
// selected colour only.
void OptionsCanvas::ChangeSelectColorToggle(engine::Toggle& toggle) {
    toggle.colors.highlightedColor = selectColor;
    toggle.colors.selectedColor = selectColor;
}

void OptionsCanvas::ChangeSelectColorInput(engine::InputField& input) { input.colors.selectedColor = selectColor; }

engine::Routine OptionsCanvas::SelectButton(engine::Ref<engine::Selectable> button) { return menus::SelectNextFrame(button); }
