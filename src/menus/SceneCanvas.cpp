/*
 * Prepares the level selection each time its canvas is shown: the strip first, then the locks and
 * records its pages hold, then the default selection and gamepad colours.
 */
#include "menus/SceneCanvas.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/Button.h"
#include "menus/ButtonController.h"
#include "menus/MenuSelection.h"
#include "menus/PanelHolder.h"
#include "menus/SceneSelectionController.h"

void SceneCanvas::Configure(engine::PropReader& r) { ReadFields(r); }

void SceneCanvas::OnEnable() {
    if (auto* holder = Owner().GetComponentInChildren<PanelHolder>()) holder->ShowSceneSelection();
    // Page references that are not set are skipped; a further page must be added to this list to
    // be refreshed.
    for (engine::SceneObject* page :
         {panel_1_10.Get(), panel_11_20.Get(), panel_21_30.Get(), panel_31_40.Get(), panel_41_50.Get()})
        if (page)
            if (auto* controller = page->GetComponent<SceneSelectionController>()) controller->UpdateSceneSelection();
    // The strip opens on page 1 every time (PanelHolder): its first level is
    // the default, also when the strip was already there.
    if (panel_1_10)
        if (auto* first = panel_1_10->GetComponentInChildren<engine::Button>()) StartRoutine(menus::SelectNextFrame(first));
    // Searches the whole active scene, not just this canvas as ActivateSelectColors would with its
    // root.
    if (menus::GamepadInUse())
        for (ButtonController* button : engine::Scenes().Active().FindObjectsOfType<ButtonController>())
            button->ActivateSelectColor();
}

void SceneCanvas::Update() { menus::BackToStartOnFire2(); }
