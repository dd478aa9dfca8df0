/*
 * Opens the controls screen with its back button coloured and selected, and polls for the way out
 * every frame.
 */
#include "menus/ControlsCanvas.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/Button.h"
#include "menus/ButtonController.h"
#include "menus/MenuSelection.h"

void ControlsCanvas::Configure(engine::PropReader& r) { ReadFields(r); }

void ControlsCanvas::OnEnable() {
    // No gamepad check is needed here, as ActivateSelectColor returns by itself when none is in
    // use.
    if (buttonBack)
        if (auto* controller = buttonBack->Owner().GetComponent<ButtonController>()) controller->ActivateSelectColor();
    StartRoutine(SelectButton(buttonBack));
}

void ControlsCanvas::Update() { menus::BackToStartOnFire2(); }

engine::Routine ControlsCanvas::SelectButton(engine::Ref<engine::Button> button) { return menus::SelectNextFrame(button); }
