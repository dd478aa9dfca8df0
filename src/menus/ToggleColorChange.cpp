/*
 * Recolours a toggle from the current UI selection, checked each frame while a gamepad is in use.
 * Start caches the Toggle on the same object; the two images come from the data, and each of the
 * three may be absent.
 */
#include "menus/ToggleColorChange.h"

#include "engine/core/Data.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/Selectable.h"
#include "engine/interface/Toggle.h"
#include "engine/interface/UiSystem.h"
#include "menus/MenuSelection.h"

void ToggleColorChange::Configure(engine::PropReader& r) { ReadFields(r); }

void ToggleColorChange::Start() { toggle = Owner().GetComponent<engine::Toggle>(); }

void ToggleColorChange::Update() {
    if (!menus::GamepadInUse()) return;
    engine::Selectable* selected = engine::Ui().Selected();
    currentSelected = selected ? &selected->Owner() : nullptr;
    // With nothing selected, the colours stay as they were last set.
    if (!currentSelected) return;
    // Comparing in every frame also turns the images white again once the selection has moved to
    // another object.
    const engine::Color tint = currentSelected->name == Owner().name ? selectColor : engine::Color{1, 1, 1, 1};
    for (engine::Image* image : {uncheckedImage.Get(), checkedImage.Get()})
        if (image) image->color = tint;
    if (toggle) {
        toggle->colors.highlightedColor = selectColor;
        toggle->colors.selectedColor = selectColor;
    }
}
