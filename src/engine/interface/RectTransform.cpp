#include "engine/interface/RectTransform.h"

#include <cmath>

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Canvas.h"

namespace engine {

namespace {
const UiRect REFERENCE_SCREEN{0, 0, Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT};

// A rectangle in its parent's space: its own size and where its pivot lands.
struct Placement {
    Vec2 pivotPoint;
    Vec2 size;
};

Placement Place(const RectTransform& rt, const UiRect& parent) {
    Vec2 amin{parent.x + rt.anchorMin.x * parent.w, parent.y + rt.anchorMin.y * parent.h};
    Vec2 amax{parent.x + rt.anchorMax.x * parent.w, parent.y + rt.anchorMax.y * parent.h};
    Vec2 size{amax.x - amin.x + rt.sizeDelta.x, amax.y - amin.y + rt.sizeDelta.y};
    Vec2 ref{Lerp(amin.x, amax.x, rt.pivot.x), Lerp(amin.y, amax.y, rt.pivot.y)};
    return {ref + rt.anchoredPosition, size};
}

UiRect Resolve(const SceneObject& obj, Vec2& scale);

// The parent's rectangle in its own unscaled units (origin at its corner),
// where a child's anchors and offsets apply; `parentScale` maps it to the canvas.
UiRect ParentSpace(const SceneObject& parent, UiRect& onCanvas, Vec2& parentScale) {
    onCanvas = Resolve(parent, parentScale);
    return {0, 0, onCanvas.w / (parentScale.x ? parentScale.x : 1), onCanvas.h / (parentScale.y ? parentScale.y : 1)};
}

// The rectangle of `obj` in canvas units with the scales of `obj` and its
// parents applied; `scale` receives the combined scale of `obj`'s content.
UiRect Resolve(const SceneObject& obj, Vec2& scale) {
    const SceneObject* parent = obj.Parent();
    bool isRoot = obj.GetComponent<Canvas>() && (!parent || !parent->GetComponentInParent<Canvas>());
    if (isRoot || !parent) {
        scale = {1, 1};
        return REFERENCE_SCREEN;
    }
    Vec2 parentScale;
    UiRect p = Resolve(*parent, parentScale);
    return ChildRectOf(obj, p, parentScale, scale);
}
}  // namespace

UiRect ChildRectOf(const SceneObject& obj, const UiRect& p, Vec2 parentScale, Vec2& scale) {
    return ChildRectOf(obj, obj.GetComponent<RectTransform>(), p, parentScale, scale);
}

UiRect ChildRectOf(const SceneObject& obj, const RectTransform* rt, const UiRect& p, Vec2 parentScale, Vec2& scale) {
    if (!rt) {
        // A plain grouping object fills its parent; only rectangles scale.
        scale = parentScale;
        return p;
    }
    Vec2 own{obj.LocalScale().x, obj.LocalScale().y};
    scale = {parentScale.x * own.x, parentScale.y * own.y};
    // Work in the parent's unscaled space, then map through the parent's scale.
    UiRect unscaledParent{0, 0, p.w / (parentScale.x ? parentScale.x : 1), p.h / (parentScale.y ? parentScale.y : 1)};
    Placement pl = Place(*rt, unscaledParent);
    Vec2 pivotCanvas{p.x + pl.pivotPoint.x * parentScale.x, p.y + pl.pivotPoint.y * parentScale.y};
    float w = pl.size.x * scale.x, h = pl.size.y * scale.y;
    UiRect r{pivotCanvas.x - rt->pivot.x * w, pivotCanvas.y - rt->pivot.y * h, w, h};
    // A negative scale mirrors; the rectangle stays with a positive size.
    if (r.w < 0) r = {r.x + r.w, r.y, -r.w, r.h};
    if (r.h < 0) r = {r.x, r.y + r.h, r.w, -r.h};
    return r;
}

void RectTransform::Configure(PropReader& r) {
    r.Read("anchorMin", anchorMin);
    r.Read("anchorMax", anchorMax);
    r.Read("pivot", pivot);
    r.Read("anchoredPosition", anchoredPosition);
    r.Read("sizeDelta", sizeDelta);
}

Vec2 RectTransform::Size() const {
    const SceneObject* parent = Owner().Parent();
    if (!parent || Owner().GetComponent<Canvas>()) return Place(*this, REFERENCE_SCREEN).size;
    UiRect onCanvas;
    Vec2 parentScale;
    return Place(*this, ParentSpace(*parent, onCanvas, parentScale)).size;
}

UiRect RectTransform::CanvasRect() const { return CanvasRectOf(Owner()); }

Canvas* RectTransform::OwningCanvas() const { return Owner().GetComponentInParent<Canvas>(); }

UiRect CanvasRectOf(const SceneObject& obj) {
    Vec2 scale;
    return Resolve(obj, scale);
}

}  // namespace engine
