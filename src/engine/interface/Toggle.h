#pragma once
// An on/off switch: a click or Submit flips `isOn`; `graphic` (the check
// mark) is shown while on. `onValueChanged` runs with the new state.
//
// Data keys: those of Selectable, "isOn", "graphic" (object path),
// "onValueChanged" (event bindings; the value is the new state).
#include "engine/interface/Selectable.h"

namespace engine {

class Toggle : public Selectable {
public:
    ENGINE_COMPONENT(Toggle)
    void Configure(PropReader& r) override;
    void Awake() override;

    bool isOn = false;
    Ref<SceneObject> graphic;
    UiEvent onValueChanged;

    bool IsOn() const { return isOn; }
    // Sets the state; runs onValueChanged when it changes and `notify` is set.
    void SetIsOn(bool value, bool notify = true);

    void OnPointerUp(Vec2 canvasPoint, bool inside) override;
    void OnSubmit() override;

private:
    void ShowGraphic();
};

}  // namespace engine
