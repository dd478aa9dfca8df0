#pragma once
// The renderer of headless runs: draws nothing, but lays out and "rasterises"
// the interface like the window renderer (so layout, hit-testing and the
// text cache behave the same), in a fixed window of 1280x720 pixels unless
// another size is asked for.
#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    NullRenderer(int width = 0, int height = 0) : width(width > 0 ? width : 1280), height(height > 0 ? height : 720) {}
    bool IsHeadless() const override { return true; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    void Draw(const Scene& scene) override { DrawInterface(scene); }
    bool Screenshot(const std::string& path) override;
    // Kept like a window's, so headless runs see what the game asked for.
    void ShowCursor(bool on) override { cursorVisible = on; }
    bool CursorVisible() const override { return cursorVisible; }
    // Tests change the window shape.
    void Resize(int w, int h) {
        width = w;
        height = h;
    }

protected:
    std::shared_ptr<RenderedText> Rasterise(const TextRequest& request) override;
    void DrawImage(const Image&, float, float, float, float) override {}
    void DrawText(const TextLabel&, const RenderedText&, float, float, const Camera::PixelRect*) override {}
    void DrawFrame(const Camera::PixelRect&, float, Color) override {}

private:
    int width, height;
    bool cursorVisible = true;
};

}  // namespace engine
