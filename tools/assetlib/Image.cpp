/*
 * Bounds-checked access to one row-major pixel array: the accessors share the index y * width + x,
 * which fits because the array holds width * height pixels.
 */
#include "Image.h"

#include <algorithm>

namespace blockfall::tools {

// The members width and height are clamped before pixels is sized from them, so a negative size
// gives an empty canvas.
Image::Image(int width_, int height_)
    : width(std::max(width_, 0)), height(std::max(height_, 0)), pixels(static_cast<size_t>(width) * height) {}

Rgba Image::At(int x, int y) const {
    if (!Contains(x, y)) {
        return Rgba{};
    }
    return pixels[static_cast<size_t>(y) * width + x];
}

void Image::Set(int x, int y, Rgba colour) {
    if (Contains(x, y)) {
        pixels[static_cast<size_t>(y) * width + x] = colour;
    }
}

void Image::Blend(int x, int y, Rgba src) {
    if (Contains(x, y)) {
        Rgba& dst = pixels[static_cast<size_t>(y) * width + x];
        dst = Rgba::Over(dst, src);
    }
}

}  // namespace blockfall::tools
