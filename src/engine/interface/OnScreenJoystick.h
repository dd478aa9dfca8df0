#pragma once
// An on-screen joystick for fingers. A finger that lands on the joystick's
// rectangle takes the stick and steers it until it is lifted, wherever it
// moves; other fingers (a punch button under the other thumb) are left to
// their own controls. The stick's values are the finger's offset from the
// rectangle's centre over `handleRange`, clamped to the unit circle, and 0
// while the offset is inside `deadZone`. The handle's rectangle follows the
// stick. Touches carry no identity from frame to frame: the stick follows
// the touch nearest to where its finger was, and counts the finger as lifted
// when no touch is within `releaseDistance`.
//
// Data keys: "handle" (object path of the knob's rectangle), "handleRange"
// (canvas units), "deadZone" (0..1 of the range), "releaseDistance" (canvas
// units a finger may move in one frame).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/interface/RectTransform.h"

namespace engine {

class OnScreenJoystick : public Behaviour {
public:
    ENGINE_COMPONENT(OnScreenJoystick)
    void Configure(PropReader& r) override;

    Ref<RectTransform> handle;
    float handleRange = 110;      // canvas units from the centre to full deflection
    float deadZone = 0.2f;        // 0..1 of handleRange
    float releaseDistance = 360;  // canvas units

    // -1..1; 0 while no finger holds the stick.
    float Horizontal() const { return value.x; }
    float Vertical() const { return value.y; }
    bool Held() const { return held; }

    void Update() override;
    void OnDisable() override;

    // The stick for a finger `offset` canvas units from the centre.
    static Vec2 StickValue(Vec2 offset, float range, float deadZone);
    // Which of this frame's touches (canvas units) the stick follows: with a
    // finger held at `last`, the nearest within `releaseDistance`; without,
    // the first inside `area`. -1 for none.
    static int FollowTouch(const std::vector<Vec2>& touches, bool held, Vec2 last, const UiRect& area, float releaseDistance);

private:
    void Release();
    bool held = false;
    Vec2 finger;  // canvas units
    Vec2 value;
};

}  // namespace engine
