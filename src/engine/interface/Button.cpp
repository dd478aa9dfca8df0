/*
 * Runs onClick for a release inside the button, a submit or a direct call, all through Press so
 * that one state check covers them.
 */
#include "engine/interface/Button.h"

#include "engine/core/Data.h"

namespace engine {

void Button::Configure(PropReader& r) {
    Selectable::Configure(r);
    onClick.Configure(r, "onClick");
}

void Button::Press() {
    if (!interactable || !IsActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::OnPointerUp(Vec2 canvasPoint, bool inside) {
    Selectable::OnPointerUp(canvasPoint, inside);
    if (inside) Press();
}

void Button::OnSubmit() { Press(); }

}  // namespace engine
