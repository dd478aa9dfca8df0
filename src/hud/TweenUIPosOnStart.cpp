#include "hud/TweenUIPosOnStart.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/UiTweens.h"

void TweenUIPosOnStart::Configure(engine::PropReader& r) { ReadFields(r); }

namespace {
// A rectangle's pivot on its canvas.
engine::Vec2 PivotOnCanvas(const engine::RectTransform& rect) {
    const engine::UiRect r = rect.CanvasRect();
    return {r.x + r.w * rect.pivot.x, r.y + r.h * rect.pivot.y};
}
}  // namespace

void TweenUIPosOnStart::OnEnable() {
    auto* rect = Owner().GetComponent<engine::RectTransform>();
    if (!rect || !tweenStartTransform) return;
    const engine::Vec2 rest = rect->anchoredPosition;
    // The rest position read as a point of the reference rectangle's frame
    // (its pivot the origin, its scale applied), on the canvas.
    const engine::Vec3 refScale = tweenStartTransform->Owner().LossyScale();
    const engine::Vec2 start = PivotOnCanvas(*tweenStartTransform) + engine::Vec2{rest.x * refScale.x, rest.y * refScale.y};
    // Anchored positions move the pivot one to one (at this object's parent scale of 1).
    rect->anchoredPosition = rest + (start - PivotOnCanvas(*rect));
    engine::TweenAnchorPos(*rect, rest, tweenDuration).SetEase(easeFunction);
}
