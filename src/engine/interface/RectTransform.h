#pragma once
// The interface rectangle: where a control sits inside its parent's
// rectangle, in canvas units (a 1920x1080 reference screen, x right, y up
// from the bottom-left corner).
//
// The anchors (0..1 of the parent's rectangle, min and max) mark a region of
// the parent; the rectangle's size is that region plus `sizeDelta`, and its
// pivot (0..1 of its own size) lies at the region's pivot point plus
// `anchoredPosition`. The object's local scale scales the rectangle and its
// children about the pivot. Objects under a canvas without a rectangle fill
// their parent.
//
// Data keys (scene and template files): "anchorMin", "anchorMax", "pivot",
// "anchoredPosition", "sizeDelta" ([x, y] each); the scale is the object's
// "scale".
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;
class SceneObject;

// An axis-aligned rectangle in canvas units: bottom-left corner and size.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + w, y + h}; }
    Vec2 Center() const { return {x + w / 2, y + h / 2}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
public:
    ENGINE_COMPONENT(RectTransform)
    void Configure(PropReader& r) override;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;     // canvas units from the anchors' pivot point to the pivot
    Vec2 sizeDelta{100, 100};  // canvas units added to the anchored region

    // Size in the parent's units before this object's scale.
    Vec2 Size() const;
    // Where the rectangle lies on its canvas, all scales applied.
    UiRect CanvasRect() const;

    // The canvas this rectangle belongs to (nearest above, itself included).
    Canvas* OwningCanvas() const;
};

// The canvas-space rectangle of any object under a canvas (its own
// RectTransform, or its parent's rectangle when it has none); the full
// reference screen for an object outside any canvas.
UiRect CanvasRectOf(const SceneObject& obj);
// One step of that: the rectangle of `obj` inside its parent's rectangle
// `parentRect`, whose content is scaled by `parentScale`; `scale` receives
// the scale of `obj`'s content. Walking a canvas top-down with it lays out
// every element once instead of once per ancestor.
UiRect ChildRectOf(const SceneObject& obj, const UiRect& parentRect, Vec2 parentScale, Vec2& scale);
// The same with the object's rectangle component already found (`rt` null
// when it has none).
UiRect ChildRectOf(const SceneObject& obj, const RectTransform* rt, const UiRect& parentRect, Vec2 parentScale, Vec2& scale);

}  // namespace engine
