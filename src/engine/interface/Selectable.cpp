/*
 * Turns pointer and Submit input into a control state, and the state into a fading tint. The
 * pointer handlers only set flags and run events; CurrentState works the state out afresh from
 * those flags, `interactable` and the interface system's selection, so no stored state can go
 * stale. UpdateTint then compares that state's colour with the fade's target and writes the
 * blended result to the target graphic.
 */
#include "engine/interface/Selectable.h"

#include <algorithm>

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/UiSystem.h"

namespace engine {

void Selectable::Configure(PropReader& r) {
    r.Read("interactable", interactable);
    r.Read("targetGraphic", targetGraphic);
    r.Read("normalColor", colors.normalColor);
    r.Read("highlightedColor", colors.highlightedColor);
    r.Read("pressedColor", colors.pressedColor);
    r.Read("selectedColor", colors.selectedColor);
    r.Read("disabledColor", colors.disabledColor);
    r.Read("colorMultiplier", colors.colorMultiplier);
    r.Read("fadeDuration", colors.fadeDuration);
    r.ReadEnum("navigation", navigation,
               {{"None", Navigation::None},
                {"Automatic", Navigation::Automatic},
                {"Horizontal", Navigation::Horizontal},
                {"Vertical", Navigation::Vertical}});
    onPointerEnter.Configure(r, "onPointerEnter");
    onPointerExit.Configure(r, "onPointerExit");
    onPointerDown.Configure(r, "onPointerDown");
    onPointerUp.Configure(r, "onPointerUp");
}

void Selectable::Awake() {
    // Fills in the own object only when no target was set; a derived Awake has to call this one,
    // as Slider does.
    if (!targetGraphic) targetGraphic = Ref<SceneObject>(&Owner());
}

// Drops the input flags without running the exit or up events, so a control enabled again does not
// start out looking hovered or pressed.
void Selectable::OnDisable() { hovered = pressed = submitHeld = false; }

Graphic* Selectable::TargetGraphic() const {
    SceneObject* o = targetGraphic.Get();
    return o ? o->GetComponent<Graphic>() : nullptr;
}

bool Selectable::IsSelected() const { return Ui().Selected() == this; }

Selectable::State Selectable::CurrentState() const {
    if (!interactable) return State::Disabled;
    // Submit counts only while the control is selected, so moving the selection away ends the
    // pressed look even if the key stays down.
    if (pressed || (submitHeld && IsSelected())) return State::Pressed;
    if (IsSelected()) return State::Selected;
    if (hovered) return State::Highlighted;
    return State::Normal;
}

Color Selectable::StateColor(State s) const {
    Color c = colors.normalColor;
    switch (s) {
        case State::Normal: c = colors.normalColor; break;
        case State::Highlighted: c = colors.highlightedColor; break;
        case State::Pressed: c = colors.pressedColor; break;
        case State::Selected: c = colors.selectedColor; break;
        case State::Disabled: c = colors.disabledColor; break;
    }
    float m = colors.colorMultiplier;
    // Alpha is multiplied too: a disabled alpha of 0.5 with a multiplier of 1.5 gives 0.75. Only
    // the upper end is capped.
    return {std::min(c.r * m, 1.0f), std::min(c.g * m, 1.0f), std::min(c.b * m, 1.0f), std::min(c.a * m, 1.0f)};
}

void Selectable::Select() { Ui().SetSelected(this); }

void Selectable::OnPointerEnter() {
    hovered = true;
    onPointerEnter.Invoke();
}

void Selectable::OnPointerExit() {
    hovered = false;
    onPointerExit.Invoke();
}

void Selectable::OnPointerDown(Vec2) {
    pressed = true;
    // A pointer-only control never holds the selection: a later Submit
    // must not click it.
    if (navigation != Navigation::None) Select();
    onPointerDown.Invoke();
}

void Selectable::OnPointerUp(Vec2, bool) {
    pressed = false;
    onPointerUp.Invoke();
}

void Selectable::UpdateTint(float unscaledDelta) {
    Color want = StateColor(CurrentState());
    // The first call takes the state's colour at once, with the fade already complete, so a new
    // control does not fade in from white.
    if (!tintStarted) {
        tintStarted = true;
        tint = fadeFrom = fadeTo = want;
        fadeTime = colors.fadeDuration;
    } else if (!(want == fadeTo)) {
        // A change in mid-fade starts from the tint shown now, which avoids a jump. Testing
        // against `fadeTo` rather than `tint` keeps a running fade from restarting every frame.
        fadeFrom = tint;
        fadeTo = want;
        fadeTime = 0;
    }
    fadeTime += unscaledDelta;
    // A duration of zero or less switches at once and avoids the division. With 0.1 s, 0.025 s
    // into a fade gives t = 0.25, so 1 fading to 0.78 shows 0.945.
    float t = colors.fadeDuration > 0 ? std::clamp(fadeTime / colors.fadeDuration, 0.0f, 1.0f) : 1.0f;
    tint = Color::Lerp(fadeFrom, fadeTo, t);
    if (Graphic* g = TargetGraphic()) g->tint = tint;
}

}  // namespace engine
