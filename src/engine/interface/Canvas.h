#pragma once
// A screen-space interface layer: its children are laid out on a 1920x1080
// reference screen that is scaled to the window, keeping its aspect, with
// bars on the free sides (like the world view). Shown and hidden by
// activating its object; canvases with a larger `sortOrder` draw on top.
// Everything on canvases draws over the world.
//
// Data keys: "sortOrder" (int, default 0), "selectionCue" (bool, default
// true: a frame around the selected control while keys or a pad navigate),
// "selectionCueColor" (colour of that frame). A canvas inside another canvas
// is laid out and drawn as part of its parent; only root canvases sort. The
// nearest canvas above the selected control decides about its cue.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Letterbox.h"

namespace engine {

class Canvas : public Component {
public:
    ENGINE_COMPONENT(Canvas)
    void Configure(PropReader& r) override;

    static constexpr float REFERENCE_WIDTH = 1920;
    static constexpr float REFERENCE_HEIGHT = 1080;

    int sortOrder = 0;
    bool selectionCue = true;
    // Warm yellow: reads on the dark-blue panels and beside the light buttons.
    Color selectionCueColor{1.0f, 0.82f, 0.25f, 1.0f};

    // The reference screen inside a window of this many pixels.
    static Letterbox Fit(int windowWidth, int windowHeight);
    // For the running renderer's window.
    static Letterbox Fit();
    // Window pixels (y down) to canvas units (y up) and back.
    static Vec2 WindowToCanvas(Vec2 pixels);
    static Vec2 CanvasToWindow(Vec2 canvas);
};

}  // namespace engine
