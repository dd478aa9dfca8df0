#pragma once

#include "Rgba.h"

#include <vector>

namespace blockfall::tools {

// A width x height RGBA canvas, row 0 at the top. Starts fully transparent.
class Image {
public:
    Image() = default;
    Image(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Outside the canvas reads as transparent and writes are dropped, so
    // procedural shapes may overhang the edge.
    Rgba At(int x, int y) const;
    void Set(int x, int y, Rgba colour);
    // Straight-alpha "over" compositing of colour onto the pixel.
    void Blend(int x, int y, Rgba colour);

    const std::vector<Rgba>& Pixels() const { return pixels; }

private:
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
};

}  // namespace blockfall::tools
