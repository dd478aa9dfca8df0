#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/UiSystem.h"
#include "engine/render/Letterbox.h"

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

Camera::PixelRect Camera::ViewRect() const {
    float w = static_cast<float>(Rendering().Width()), h = static_cast<float>(Rendering().Height());
    if (aspect <= 0) return {0, 0, w, h};
    // The same fit as the interface's reference screen, so both share their bars.
    Letterbox box = FitLetterbox({w, h}, {aspect, 1});
    return {box.offset.x, box.offset.y, box.size.x, box.size.y};
}

float Camera::PixelsPerUnit() const {
    PixelRect r = ViewRect();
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
    return ViewportToWorld({(px.x - r.x) / r.w, 1 - (px.y - r.y) / r.h});
}

Vec2 Camera::WorldToScreen(Vec2 w) const {
    PixelRect r = ViewRect();
    Vec2 c = Center();
    float ppu = PixelsPerUnit();
    return {r.x + r.w / 2.0f + (w.x - c.x) * ppu, r.y + r.h / 2.0f - (w.y - c.y) * ppu};
}

}  // namespace engine

#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"

namespace engine {

std::unique_ptr<Renderer> Renderer::Create(bool headless, const std::string& title, const WindowOptions& window) {
    if (!headless)
        if (auto r = SdlRenderer::Open(title, window)) return r;
    return std::make_unique<NullRenderer>(window.width, window.height);
}

namespace {
// The raw bytes of a request's style, the head of its key.
struct TextStyle {
    int pixels, wrapWidth, align, outline;
    float r, g, b, a, width;
};
TextStyle StyleOf(const TextRequest& q) {
    TextStyle style{q.pixels, q.wrapWidth, q.align, q.outline ? 1 : 0, 0, 0, 0, 0, 0};
    if (q.outline)
        style = {q.pixels,         q.wrapWidth,      q.align,       1, q.outlineColor.r, q.outlineColor.g,
                 q.outlineColor.b, q.outlineColor.a, q.outlineWidth};
    return style;
}
}  // namespace

std::string TextRequest::Key() const {
    // Only ever compared for equality, once per label and frame: the raw
    // bytes of the style, then the text (no number formatting).
    const TextStyle style = StyleOf(*this);
    std::string k(reinterpret_cast<const char*>(&style), sizeof style);
    return k + text;
}

const RenderedText* Renderer::TextFor(const TextLabel& label, const std::string& text, TextRequest& request) {
    if (text.empty()) return nullptr;
    // Compared in place: most frames ask again for what the label holds.
    if (label.rendered && label.rendered->maker == this) {
        const std::string& held = label.rendered->key;
        const TextStyle style = StyleOf(request);
        if (held.size() == sizeof style + text.size() && std::memcmp(held.data(), &style, sizeof style) == 0 &&
            held.compare(sizeof style, std::string::npos, text) == 0)
            return label.rendered->w > 0 ? label.rendered.get() : nullptr;
    }
    request.text = text;
    std::string key = request.Key();
    ++rasterisations;
    label.rendered = Rasterise(request);
    // A text that cannot be rasterised (no font) is remembered as empty, not tried every frame.
    if (!label.rendered) label.rendered = std::make_shared<RenderedText>();
    label.rendered->key = std::move(key);
    label.rendered->maker = this;
    return label.rendered->w > 0 ? label.rendered.get() : nullptr;
}

void Renderer::DrawSelectionCue(const UiSelectionCue& cue, const Letterbox& box) {
    // Canvas units of the gap between control and frame and of its width;
    // whole pixels, at least one, so the frame stays crisp at any size.
    constexpr float GAP = 6, THICKNESS = 6;
    float t = std::max(1.0f, std::round(THICKNESS * box.scale));
    float out = std::max(1.0f, std::round(GAP * box.scale)) + t;
    Vec2 topLeft = box.ToWindow({cue.rect.x, cue.rect.y + cue.rect.h}, Canvas::REFERENCE_HEIGHT);
    float x0 = std::round(topLeft.x) - out, y0 = std::round(topLeft.y) - out;
    float x1 = std::round(topLeft.x + cue.rect.w * box.scale) + out, y1 = std::round(topLeft.y + cue.rect.h * box.scale) + out;
    selectionCue = Camera::PixelRect{x0, y0, x1 - x0, y1 - y0};
    DrawFrame(*selectionCue, t, cue.color);
}

void Renderer::DrawInterface(const Scene& scene) {
    Letterbox box = Canvas::Fit(Width(), Height());
    const std::vector<UiDrawItem>& list = UiSystem::DrawList(scene);
    Runtime* rt = Runtime::Current();
    std::optional<UiSelectionCue> cue;
    if (rt && rt->ui) cue = rt->ui->SelectionCue(list);
    selectionCue.reset();
    for (size_t i = 0; i < list.size(); ++i) {
        const UiDrawItem& item = list[i];
        // On top of the control's whole canvas, under any canvas above it.
        if (cue && i > cue->after) {
            DrawSelectionCue(*cue, box);
            cue.reset();
        }
        // Canvas rectangles (y up) to window pixels (y down).
        Vec2 topLeft = box.ToWindow({item.rect.x, item.rect.y + item.rect.h}, Canvas::REFERENCE_HEIGHT);
        float w = item.rect.w * box.scale, h = item.rect.h * box.scale;
        if (auto* img = ComponentCast<Image>(item.graphic)) {
            DrawImage(*img, topLeft.x, topLeft.y, w, h);
            continue;
        }
        auto* label = ComponentCast<TextLabel>(item.graphic);
        if (!label || label->DrawColor().a <= 0) continue;
        TextRequest req;
        float want = std::max(1.0f, label->fontSize * box.scale);
        req.pixels = std::max(8, static_cast<int>(std::lround(want)));
        req.wrapWidth = label->wrap ? std::max(1, static_cast<int>(w)) : 0;
        req.align = static_cast<int>(label->align);
        req.outline = label->outline;
        req.outlineColor = label->outlineColor;
        req.outlineWidth = label->outlineWidth;
        const RenderedText* t = TextFor(*label, label->DisplayText(), req);
        if (!t) continue;
        float tx = label->align == TextLabel::Align::Left    ? topLeft.x
                   : label->align == TextLabel::Align::Right ? topLeft.x + w - t->w
                                                             : topLeft.x + (w - t->w) / 2;
        float ty = label->verticalAlign == TextLabel::VerticalAlign::Top      ? topLeft.y
                   : label->verticalAlign == TextLabel::VerticalAlign::Bottom ? topLeft.y + h - t->h
                                                                              : topLeft.y + (h - t->h) / 2;
        if (label->wrap) {
            DrawText(*label, *t, std::round(tx), std::round(ty));
            continue;
        }
        // One line that may outgrow its rectangle (a text field): cut to the
        // rectangle, showing the end, where typing happens.
        if (t->w > w) tx = topLeft.x + w - t->w;
        Camera::PixelRect clip{topLeft.x, topLeft.y, w, h};
        DrawText(*label, *t, std::round(tx), std::round(ty), &clip);
    }
    if (cue) DrawSelectionCue(*cue, box);
}

}  // namespace engine
