/*
 * Reads a canvas's settings and converts points between window pixels and the reference screen,
 * using the same letterbox fit both ways.
 */
#include "engine/interface/Canvas.h"

#include "engine/core/Data.h"
#include "engine/render/Renderer.h"

namespace engine {

void Canvas::Configure(PropReader& r) {
    r.Read("sortOrder", sortOrder);
    r.Read("selectionCue", selectionCue);
    r.Read("selectionCueColor", selectionCueColor);
}

Letterbox Canvas::Fit(int windowWidth, int windowHeight) {
    return FitLetterbox({static_cast<float>(windowWidth), static_cast<float>(windowHeight)}, {REFERENCE_WIDTH, REFERENCE_HEIGHT});
}

// Asks the renderer for its size on each call, so no fit is kept that a resize could outdate.
Letterbox Canvas::Fit() { return Fit(Rendering().Width(), Rendering().Height()); }

Vec2 Canvas::WindowToCanvas(Vec2 pixels) { return Fit().ToContent(pixels, REFERENCE_HEIGHT); }

Vec2 Canvas::CanvasToWindow(Vec2 canvas) { return Fit().ToWindow(canvas, REFERENCE_HEIGHT); }

}  // namespace engine
