#include "levels/ScreenBorder.h"

#include "engine/Data.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"

void ScreenBorder::Configure(engine::PropReader& r) {
    r.Read("borderLeft", borderLeft);
    r.Read("borderRight", borderRight);
}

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

void ScreenBorder::SetupBorderObjects() {
    if (!borderLeft) return;
    engine::Vec3 left = borderLeft->Position();
    borderLeft->SetPosition({xMin, left.y, left.z});
    if (borderRight) borderRight->SetPosition({xMax, left.y, left.z});
}
