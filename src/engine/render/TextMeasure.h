#pragma once
// Where a text lands in the window and how large it is, measured in the
// game's font exactly as the window renderer rasterises it (same font file,
// pixel size, wrap width and outline), without opening a window: checks of
// the texts' layout at a given window size run headless on the real font.
#include <optional>

#include "engine/render/Renderer.h"

namespace engine {

// Pixels of the text `request` asks for; none when no font is found.
struct TextSize {
    int w = 0, h = 0;
};
std::optional<TextSize> MeasureText(const TextRequest& request);

// A world label (one without a canvas) as the window renderer draws it
// through `camera`: the request it rasterises, and its rectangle in window
// pixels (top-left origin) for a rasterised size.
TextRequest WorldLabelRequest(const TextLabel& label, const Camera& camera);
Camera::PixelRect WorldLabelRect(const TextLabel& label, const Camera& camera, int w, int h);

// The window rectangle of a world label in the real font; none without one.
std::optional<Camera::PixelRect> MeasureWorldLabel(const TextLabel& label, const Camera& camera);

}  // namespace engine
