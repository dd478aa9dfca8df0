#pragma once
// The renderer of headless runs: draws nothing, keeps a fixed window size so
// camera conversions give the same answers as in a 1280x720 window.
#include "engine/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    bool IsHeadless() const override { return true; }
    int Width() const override { return 1280; }
    int Height() const override { return 720; }
    void Draw(const Scene&) override {}
    bool Screenshot(const std::string& path) override;
    // Kept like a window's, so headless runs see what the game asked for.
    void ShowCursor(bool on) override { cursorVisible = on; }
    bool CursorVisible() const override { return cursorVisible; }

private:
    bool cursorVisible = true;
};

}  // namespace engine
