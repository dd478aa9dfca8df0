/*
 * Reads sprite and camera settings from data, converts between screen pixels, viewport fractions
 * and world units, and picks the renderer. The conversions all build on the view rectangle and the
 * pixels per unit, so a change to either moves drawing and pointer positions together.
 */
#include "engine/Renderer.h"

#include <algorithm>

#include "engine/Data.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace engine {

void Sprite::Configure(PropReader& r) {
    r.Read("image", image);
    r.Read("color", color);
    r.Read("order", order);
    r.Read("size", size);
    r.Read("offset", offset);
    r.Read("flipX", flipX);
    r.Read("additive", additive);
    r.Read("tiled", tiled);
}

void Camera::Configure(PropReader& r) {
    r.Read("viewSize", viewSize);
    r.Read("aspect", aspect);
    r.Read("background", background);
}

Camera* Camera::Main() { return Scenes().Active().FindObjectOfType<Camera>(); }

// A positive aspect gives the largest centred rectangle of that shape. On 1920x1080 with aspect
// 4/3, the width is min(1920, 1440) = 1440 and the rectangle starts at x = 240.
Camera::PixelRect Camera::ViewRect() const {
    float w = static_cast<float>(Rendering().Width()), h = static_cast<float>(Rendering().Height());
    if (aspect <= 0) return {0, 0, w, h};
    float vw = std::min(w, h * aspect), vh = std::min(h, w / aspect);
    return {(w - vw) / 2, (h - vh) / 2, vw, vh};
}

float Camera::PixelsPerUnit() const {
    PixelRect r = ViewRect();
    // The smaller ratio wins, so the whole viewSize fits; the other axis may show more than asked.
    return std::min(r.w / viewSize.x, r.h / viewSize.y);
}

Vec2 Camera::Center() const { return Owner().Position().xy() + shakeOffset; }

Vec2 Camera::VisibleSize() const {
    PixelRect r = ViewRect();
    float ppu = PixelsPerUnit();
    return {r.w / ppu, r.h / ppu};
}

Vec2 Camera::ViewportToWorld(Vec2 vp) const {
    Vec2 c = Center(), s = VisibleSize();
    return {c.x + (vp.x - 0.5f) * s.x, c.y + (vp.y - 0.5f) * s.y};
}

Vec2 Camera::ScreenToWorld(Vec2 px) const {
    PixelRect r = ViewRect();
    // Screen y grows downwards and world y upwards, hence the 1 minus; WorldToScreen subtracts y
    // for the same reason.
    return ViewportToWorld({(px.x - r.x) / r.w, 1 - (px.y - r.y) / r.h});
}

Vec2 Camera::WorldToScreen(Vec2 w) const {
    PixelRect r = ViewRect();
    Vec2 c = Center();
    float ppu = PixelsPerUnit();
    return {r.x + r.w / 2.0f + (w.x - c.x) * ppu, r.y + r.h / 2.0f - (w.y - c.y) * ppu};
}

}  // namespace engine

#include "engine/NullRenderer.h"
#include "engine/SdlRenderer.h"

namespace engine {

std::unique_ptr<Renderer> Renderer::Create(bool headless, const std::string& title) {
    if (!headless)
        if (auto r = SdlRenderer::Open(title)) return r;
    // Also reached when no window could be opened, so callers get a renderer in either case.
    return std::make_unique<NullRenderer>();
}

}  // namespace engine
