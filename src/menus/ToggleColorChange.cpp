#include "menus/ToggleColorChange.h"

#include "engine/Data.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "menus/MenuSelection.h"

void ToggleColorChange::Configure(engine::PropReader& r) { ReadFields(r); }

void ToggleColorChange::Start() { toggle = Owner().GetComponent<engine::Toggle>(); }

void ToggleColorChange::Update() {
    if (!menus::GamepadInUse()) return;
    engine::Selectable* selected = engine::Ui().Selected();
    currentSelected = selected ? &selected->Owner() : nullptr;
    if (!currentSelected) return;
    const engine::Color tint = currentSelected->name == Owner().name ? selectColor : engine::Color{1, 1, 1, 1};
    for (engine::Image* image : {uncheckedImage.Get(), checkedImage.Get()})
        if (image) image->color = tint;
    if (toggle) {
        toggle->colors.highlightedColor = selectColor;
        toggle->colors.selectedColor = selectColor;
    }
}
