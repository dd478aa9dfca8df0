#pragma once
// A value between `minValue` and `maxValue` shown as a fill: the fill
// rectangle's anchors stretch over the filled part (and a filled Image on it
// shows the same share). Dragging the pointer along it, or left and right
// while it is selected, sets the value. Values are clamped to the range and
// rounded when `wholeNumbers` is set; `onValueChanged` runs on each change.
//
// Data keys: those of Selectable, "minValue", "maxValue", "value",
// "wholeNumbers", "fillRect" (object path), "handleRect" (object path,
// optional), "direction" ("LeftToRight", "RightToLeft", "BottomToTop",
// "TopToBottom"), "interactable", "onValueChanged" (event bindings; the value
// is the new value).
#include "engine/interface/Selectable.h"

namespace engine {

class Slider : public Selectable {
public:
    ENGINE_COMPONENT(Slider)
    Slider() { navigation = Navigation::Automatic; }
    void Configure(PropReader& r) override;
    void Awake() override;

    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<SceneObject> fillRect;
    Ref<SceneObject> handleRect;
    UiEvent onValueChanged;

    float Value() const { return value; }
    // Clamps (and rounds) the value; runs onValueChanged when it changes and `notify` is set.
    void SetValue(float v, bool notify = true);
    // 0..1 of the range.
    float NormalizedValue() const;
    void SetNormalizedValue(float t, bool notify = true);
    void SetMinValue(float v);
    void SetMaxValue(float v);

    void OnPointerDown(Vec2 canvasPoint) override;
    void OnDrag(Vec2 canvasPoint) override;
    bool OnMove(int dx, int dy) override;

private:
    float Clamped(float v) const;
    bool Vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }
    bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    void UpdateVisuals();
    void SetFromPointer(Vec2 canvasPoint);
    float value = 0;
};

}  // namespace engine
