/*
 * Turns raw touches into a stick value once per Update. FollowTouch picks the touch to follow from
 * the previous frame's finger position, StickValue converts its offset, and the handle is moved to
 * match. Losing the touch or disabling the component goes through Release, which clears all of it.
 */
#include "engine/interface/OnScreenJoystick.h"

#include <cmath>

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/TouchButton.h"

namespace engine {

void OnScreenJoystick::Configure(PropReader& r) {
    r.ReadComponent("handle", handle);
    r.Read("handleRange", handleRange);
    r.Read("deadZone", deadZone);
    r.Read("releaseDistance", releaseDistance);
}

// With range 110 and dead zone 0.2, an offset of 11 gives 0.1 and so zero, 55 gives 0.5, and 220
// is cut to 1. Values are not rescaled past the dead zone, so the stick jumps from 0 to 0.2 at its
// edge.
Vec2 OnScreenJoystick::StickValue(Vec2 offset, float range, float deadZone) {
    if (range <= 0) return {};
    Vec2 v = offset * (1 / range);
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length < deadZone) return {};
    if (length > 1) v = v * (1 / length);
    return v;
}

int OnScreenJoystick::FollowTouch(const std::vector<Vec2>& touches, bool held, Vec2 last, const UiRect& area,
                                  float releaseDistance) {
    int best = -1;
    // Starting at the release distance makes it the outer limit of the search.
    float bestDistance = releaseDistance;
    for (size_t i = 0; i < touches.size(); ++i) {
        if (!held) {
            if (area.Contains(touches[i])) return static_cast<int>(i);
            continue;
        }
        Vec2 d = touches[i] - last;
        float distance = std::sqrt(d.x * d.x + d.y * d.y);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void OnScreenJoystick::Update() {
    const std::vector<Vec2> touches = TouchesOnCanvas();
    UiRect area = CanvasRectOf(Owner());
    int i = FollowTouch(touches, held, finger, area, releaseDistance);
    if (i < 0) {
        Release();
        return;
    }
    held = true;
    finger = touches[i];
    value = StickValue(finger - area.Center(), handleRange, deadZone);
    if (handle) {
        // The knob shows the finger's offset, kept inside the range.
        Vec2 offset = finger - area.Center();
        float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        if (length > handleRange) offset = offset * (handleRange / length);
        handle->anchoredPosition = offset;
    }
}

// Without this a disabled stick would keep reporting its last deflection.
void OnScreenJoystick::OnDisable() { Release(); }

void OnScreenJoystick::Release() {
    held = false;
    value = {};
    if (handle) handle->anchoredPosition = {};
}

}  // namespace engine
