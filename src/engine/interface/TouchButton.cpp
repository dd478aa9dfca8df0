/*
 * Turns touches into a held state by polling: Update tests the frame's fingers against the
 * button's rectangle, and SetHeld fires events only when the answer changes. No single finger is
 * tracked, so one that slides onto the button presses it too.
 */
#include "engine/interface/TouchButton.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/Graphic.h"

namespace engine {

void TouchButton::Configure(PropReader& r) {
    onPointerDown.Configure(r, "onPointerDown");
    onPointerUp.Configure(r, "onPointerUp");
    onClick.Configure(r, "onClick");
    r.Read("pressedColor", pressedColor);
}

std::vector<Vec2> TouchesOnCanvas() {
    std::vector<Vec2> touches;
    for (Vec2 t : Input().Touches()) touches.push_back(Canvas::WindowToCanvas(t));
    return touches;
}

bool TouchButton::AnyTouchOn(const std::vector<Vec2>& touches, const UiRect& rect) {
    for (Vec2 t : touches)
        if (rect.Contains(t)) return true;
    return false;
}

void TouchButton::Update() {
    // Cleared before SetHeld, which sets it again only on a new press.
    pressedNow = false;
    SetHeld(AnyTouchOn(TouchesOnCanvas(), CanvasRectOf(Owner())));
}

void TouchButton::OnDisable() {
    pressedNow = false;
    SetHeld(false);
}

void TouchButton::SetHeld(bool on) {
    if (on == held) return;
    // Stored before the events run, so a handler that leads back here does not fire the same
    // change twice.
    held = on;
    if (auto* image = Owner().GetComponent<Image>()) image->tint = on ? pressedColor : Color{1, 1, 1, 1};
    if (on) {
        pressedNow = true;
        onPointerDown.Invoke();
    } else {
        onPointerUp.Invoke();
        onClick.Invoke();
    }
}

}  // namespace engine
