#pragma once
// A button for fingers: held while any touch lies on its rectangle, so it
// works while another finger steers a joystick (the interface pointer
// follows one touch only). `onPointerDown` runs when the first finger
// lands, `onPointerUp` and then `onClick` when the last one leaves; the
// same happens when the button is switched off while held. Its image is
// tinted `pressedColor` while held.
//
// Data keys: "onPointerDown", "onPointerUp", "onClick" (event bindings),
// "pressedColor".
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/UiEvent.h"

namespace engine {

// This frame's fingers in canvas units, in touch order.
std::vector<Vec2> TouchesOnCanvas();

class TouchButton : public Behaviour {
public:
    ENGINE_COMPONENT(TouchButton)
    void Configure(PropReader& r) override;

    UiEvent onPointerDown, onPointerUp, onClick;
    Color pressedColor{0.7f, 0.7f, 0.7f, 1};

    bool Held() const { return held; }
    // The first finger landed in this frame.
    bool PressedThisFrame() const { return pressedNow; }

    void Update() override;
    void OnDisable() override;

    // Whether any of the touches (canvas units) lies on the rectangle.
    static bool AnyTouchOn(const std::vector<Vec2>& touches, const UiRect& rect);

private:
    void SetHeld(bool on);
    bool held = false;
    bool pressedNow = false;
};

}  // namespace engine
