/*
 * Keeps a number within a range and shows it through the anchors of a fill and a handle. Pointer
 * presses, drags and navigation moves all end in SetValue, which limits the number, updates the
 * visuals and runs the event only on a real change. Awake and the range setters limit the value
 * themselves and run no event.
 */
#include "engine/interface/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/RectTransform.h"

namespace engine {

void Slider::Configure(PropReader& r) {
    Selectable::Configure(r);
    r.Read("minValue", minValue);
    r.Read("maxValue", maxValue);
    r.Read("wholeNumbers", wholeNumbers);
    r.Read("value", value);
    r.Read("fillRect", fillRect);
    r.Read("handleRect", handleRect);
    r.ReadEnum("direction", direction,
               {{"LeftToRight", Direction::LeftToRight},
                {"RightToLeft", Direction::RightToLeft},
                {"BottomToTop", Direction::BottomToTop},
                {"TopToBottom", Direction::TopToBottom}});
    onValueChanged.Configure(r, "onValueChanged");
}

void Slider::Awake() {
    Selectable::Awake();
    value = Clamped(value);
    UpdateVisuals();
}

float Slider::Clamped(float v) const {
    // Sorting the ends lets a range with `minValue` above `maxValue` work, since std::clamp needs
    // its low bound first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!(v == v)) v = lo;  // NaN from data or code lands on the minimum
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v, bool notify) {
    float c = Clamped(v);
    // Comparing after limiting means that pushing past an end, or dragging within one whole-number
    // step, runs no event.
    if (c == value) return;
    value = c;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value);
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. An inverted one works because both differences change
    // sign: from 10 to 0, value 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t, bool notify) { SetValue(Lerp(minValue, maxValue, t), notify); }

void Slider::SetMinValue(float v) {
    minValue = v;
    value = Clamped(value);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    maxValue = v;
    value = Clamped(value);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    bool reverse = Reversed(), vertical = Vertical();
    if (SceneObject* f = fillRect.Get()) {
        if (auto* rt = f->GetComponent<RectTransform>()) {
            Vec2 lo{0, 0}, hi{1, 1};
            // Only the anchors along the slider's axis change; the other axis keeps 0 to 1 and
            // spans the parent. At t = 0.3 the fill covers 0 to 0.3, or 0.7 to 1 when reversed.
            float& a = vertical ? lo.y : lo.x;
            float& b = vertical ? hi.y : hi.x;
            if (reverse) a = 1 - t;
            else b = t;
            rt->anchorMin = lo;
            rt->anchorMax = hi;
        }
        if (auto* img = f->GetComponent<Image>(); img && img->imageType == Image::Type::Filled) img->fillAmount = t;
    }
    if (SceneObject* h = handleRect.Get()) {
        if (auto* rt = h->GetComponent<RectTransform>()) {
            // Both anchors get the same position, so the handle's length along the axis comes from
            // its `sizeDelta` alone.
            float p = reverse ? 1 - t : t;
            if (vertical) {
                rt->anchorMin.y = rt->anchorMax.y = p;
            } else {
                rt->anchorMin.x = rt->anchorMax.x = p;
            }
        }
    }
}

void Slider::SetFromPointer(Vec2 p) {
    UiRect r = CanvasRectOf(Owner());
    bool vertical = Vertical(), reverse = Reversed();
    float len = vertical ? r.h : r.w;
    // A rectangle without length has no position to measure and would divide by zero, so the value
    // stays.
    if (len <= 0) return;
    // Points beyond the ends count as the ends. On a slider 200 wide starting at x = 100, a press
    // at 150 gives 0.25, or 0.75 once reversed.
    float t = std::clamp(vertical ? (p.y - r.y) / len : (p.x - r.x) / len, 0.0f, 1.0f);
    SetNormalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(Vec2 p) {
    // The base handler selects the control and runs `onPointerDown` before the value changes.
    Selectable::OnPointerDown(p);
    if (interactable) SetFromPointer(p);
}

void Slider::OnDrag(Vec2 p) {
    if (interactable) SetFromPointer(p);
}

bool Slider::OnMove(int dx, int dy) {
    int along = Vertical() ? dy : dx;
    // Returning false leaves the press to navigation. Past this point the press counts as used
    // even at the end of the range, so the selection stays here.
    if (along == 0 || !interactable) return false;
    // Flipped so that the handle moves the way the player pressed.
    if (Reversed()) along = -along;
    float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    SetValue(value + along * step);
    return true;
}

}  // namespace engine
