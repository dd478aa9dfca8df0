#include "levels/ScreenBorder.h"

#include <cmath>

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

void ScreenBorder::Configure(engine::PropReader& r) { ReadFields(r); }

void ScreenBorder::Awake() {
    SetupScreenBoundaries();
    SetupBorderObjects();
}

void ScreenBorder::SetupScreenBoundaries() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    xMin = cam->ViewportToWorld({1, 0}).x;
    xMax = cam->ViewportToWorld({0, 0}).x;
}

namespace {
// Half the world width of a border's collider: the border stands that far
// outside the view edge, so its inner face lies on the edge.
float HalfWidth(const engine::SceneObject& border) {
    const auto* box = border.GetComponent<engine::Collider>();
    return box ? box->size.x * std::fabs(border.LossyScale().x) / 2 : 0;
}
}  // namespace

void ScreenBorder::SetupBorderObjects() {
    if (!borderLeft) return;
    engine::Vec3 left = borderLeft->Position();
    // xMin is the right edge: the first border goes right of it, the second
    // left of xMax, both wholly outside the view.
    borderLeft->SetPosition({xMin + HalfWidth(*borderLeft), left.y, left.z});
    if (borderRight) borderRight->SetPosition({xMax - HalfWidth(*borderRight), left.y, left.z});
}
