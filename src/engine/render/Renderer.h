#pragma once
// Drawing: sprites, text labels and the camera, over SDL2 in a window or
// over the null twin in headless runs (same scene code either way).
//
// World units are grid cells; pictures are 16 pixels per unit. The camera
// shows at least its `viewSize` of the world, centred on its object, in a
// view of fixed `aspect` letterboxed into the window: a window of another
// shape shows bars, never more of the world.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/interface/TextLabel.h"

namespace engine {

class Scene;

class Sprite : public Component {
public:
    ENGINE_COMPONENT(Sprite)
    void Configure(PropReader& r) override;

    std::string image;  // picture name in the sprite folder; empty draws a plain box
    Color color;        // multiplies the picture; alpha is the opacity
    int order = 0;      // draw order: larger draws later (on top)
    Vec2 size{1, 1};    // world units before the object's scale
    Vec2 offset;        // local offset of the centre
    bool flipX = false;
    bool additive = false;  // light-like blending (glows)
    bool tiled = false;     // repeat the picture per unit instead of stretching

    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

class Camera : public Component {
public:
    ENGINE_COMPONENT(Camera)
    void Configure(PropReader& r) override;

    Vec2 viewSize{20, 11.25f};    // world units that are always visible
    float aspect = 16.0f / 9.0f;  // width over height of the world view; 0 fills the window
    Color background{0.08f, 0.09f, 0.16f, 1};
    Vec2 shakeOffset;  // added to the view centre (camera shake)

    // The window's part that shows the world, in pixels from the top-left:
    // the largest rectangle of `aspect`, centred.
    struct PixelRect {
        float x = 0, y = 0, w = 1, h = 1;
    };
    PixelRect ViewRect() const;

    // Viewport (0..1 from bottom-left of the view rectangle) to world.
    Vec2 ViewportToWorld(Vec2 viewport) const;
    Vec2 ScreenToWorld(Vec2 pixels) const;
    Vec2 WorldToScreen(Vec2 world) const;
    // Visible world rectangle: centre and size.
    Vec2 Center() const;
    Vec2 VisibleSize() const;
    float PixelsPerUnit() const;

    static Camera* Main();
};

class Image;
struct UiRect;
struct UiSelectionCue;
struct Letterbox;

// How the window opens: size in pixels (0 = the default 1280x720) and
// fullscreen (a desktop-sized borderless window).
struct WindowOptions {
    int width = 0, height = 0;
    bool fullscreen = false;
};

// What a text label asks the renderer to rasterise.
struct TextRequest {
    std::string text;
    int pixels = 16;    // line height in window pixels
    int wrapWidth = 0;  // window pixels; 0 = no wrapping
    int align = 0;      // 0 left, 1 centre, 2 right (lines of a wrapped block)
    bool outline = false;
    Color outlineColor;
    float outlineWidth = 1.0f / 14;  // share of the line height; at least one pixel
    std::string Key() const;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // A window renderer, or the null twin when headless or without video.
    static std::unique_ptr<Renderer> Create(bool headless, const std::string& title, const WindowOptions& window = {});

    virtual bool IsHeadless() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Draw(const Scene& scene) = 0;
    // Saves the next drawn frame as PNG; false when there is nothing to save.
    virtual bool Screenshot(const std::string& path) = 0;
    virtual void SetVSync(bool on) { (void)on; }
    virtual int RefreshRate() const { return 60; }
    virtual void ShowCursor(bool on) { (void)on; }
    virtual bool CursorVisible() const { return false; }
    // Drawing pixels per window point (2 on a high-density display where the
    // window system counts points): pointer positions are scaled by it.
    virtual float PixelsPerPoint() const { return 1; }
    virtual void SetFullscreen(bool on) { (void)on; }
    virtual bool IsFullscreen() const { return false; }
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

    // Texts rasterised so far (a label is rasterised again only when what it
    // shows, its size or its style changes): a test hook.
    uint64_t TextRasterisations() const { return rasterisations; }
    // The selection cue of the last drawn frame, its outer edge in window
    // pixels (top-left origin), or none: a test hook.
    const std::optional<Camera::PixelRect>& SelectionCueRect() const { return selectionCue; }

protected:
    // The label's rasterised `text` in the style of `request`, made when it
    // differs from the one the label holds (only then is the text copied
    // into the request).
    const RenderedText* TextFor(const TextLabel& label, const std::string& text, TextRequest& request);
    virtual std::shared_ptr<RenderedText> Rasterise(const TextRequest& request) = 0;
    // The interface layers over the world: each graphic with its window
    // rectangle (pixels, top-left origin), bottom first.
    void DrawInterface(const Scene& scene);
    virtual void DrawImage(const Image& image, float x, float y, float w, float h) = 0;
    // A text at (x, y) (its top-left, window pixels); only the part inside
    // `clip` (window pixels) shows when one is given.
    virtual void DrawText(const TextLabel& label, const RenderedText& text, float x, float y,
                          const Camera::PixelRect* clip = nullptr) = 0;
    // A frame `thickness` pixels wide just inside `outer` (whole pixels),
    // its corners cut by one thickness like the game's pixel-art panels.
    virtual void DrawFrame(const Camera::PixelRect& outer, float thickness, Color color) = 0;

private:
    void DrawSelectionCue(const UiSelectionCue& cue, const Letterbox& box);
    uint64_t rasterisations = 0;
    std::optional<Camera::PixelRect> selectionCue;
};

// The renderer of the running engine.
Renderer& Rendering();

}  // namespace engine
