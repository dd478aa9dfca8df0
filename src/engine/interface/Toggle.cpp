/*
 * Keeps an on/off state and its graphic in step; a release inside the control and Submit share one
 * path through OnSubmit to SetIsOn.
 */
#include "engine/interface/Toggle.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"

namespace engine {

void Toggle::Configure(PropReader& r) {
    Selectable::Configure(r);
    r.Read("isOn", isOn);
    r.Read("graphic", graphic);
    onValueChanged.Configure(r, "onValueChanged");
}

void Toggle::Awake() {
    Selectable::Awake();
    // Configure writes `isOn` directly, so the graphic is matched to it here.
    ShowGraphic();
}

void Toggle::SetIsOn(bool value, bool notify) {
    if (value == isOn) return;
    isOn = value;
    // State and graphic are settled before the event, so its listeners see the new ones.
    ShowGraphic();
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::ShowGraphic() {
    if (SceneObject* g = graphic.Get()) g->SetActive(isOn);
}

void Toggle::OnPointerUp(Vec2 canvasPoint, bool inside) {
    Selectable::OnPointerUp(canvasPoint, inside);
    if (inside) OnSubmit();
}

void Toggle::OnSubmit() {
    if (interactable && IsActiveAndEnabled()) SetIsOn(!isOn);
}

}  // namespace engine
