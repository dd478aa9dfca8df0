#include "engine/Renderer.h"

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
    r.Read("background", background);
}

Camera* Camera::Main() { return Scenes().Active().FindObjectOfType<Camera>(); }

float Camera::PixelsPerUnit() const {
    float w = static_cast<float>(Rendering().Width()), h = static_cast<float>(Rendering().Height());
    return std::min(w / viewSize.x, h / viewSize.y);
}

Vec2 Camera::Center() const { return Owner().Position().xy() + shakeOffset; }

Vec2 Camera::VisibleSize() const {
    float ppu = PixelsPerUnit();
    return {Rendering().Width() / ppu, Rendering().Height() / ppu};
}

Vec2 Camera::ViewportToWorld(Vec2 vp) const {
    Vec2 c = Center(), s = VisibleSize();
    return {c.x + (vp.x - 0.5f) * s.x, c.y + (vp.y - 0.5f) * s.y};
}

Vec2 Camera::ScreenToWorld(Vec2 px) const {
    return ViewportToWorld({px.x / Rendering().Width(), 1 - px.y / Rendering().Height()});
}

Vec2 Camera::WorldToScreen(Vec2 w) const {
    Vec2 c = Center();
    float ppu = PixelsPerUnit();
    return {Rendering().Width() / 2.0f + (w.x - c.x) * ppu, Rendering().Height() / 2.0f - (w.y - c.y) * ppu};
}

}  // namespace engine

#include "engine/NullRenderer.h"
#include "engine/SdlRenderer.h"

namespace engine {

std::unique_ptr<Renderer> Renderer::Create(bool headless, const std::string& title) {
    if (!headless)
        if (auto r = SdlRenderer::Open(title)) return r;
    return std::make_unique<NullRenderer>();
}

}  // namespace engine
