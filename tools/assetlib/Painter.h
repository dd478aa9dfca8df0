#pragma once

#include "Image.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace blockfall::tools {

// The procedural drawing steps of a sprite script's `picture` block. All
// coordinates are in pixels of the target canvas; pixel (x, y) is sampled at
// its centre (x + 0.5, y + 0.5). Every step composites "over" what is there.
class Painter {
public:
    enum class Ease { Linear, In, Out, Smooth };
    enum class HillKind { Round, Peaks };
    enum class TreeKind { Pine, Round };
    enum class Align { Left, Centre, Right };

    struct TextStyle {
        int scale = 1;
        int spacing = 1;  // font pixels between glyphs
        Align align = Align::Left;
        // Drawn on the top-left / bottom-right edge of every scaled font
        // pixel when its alpha is not 0: a bevel that makes letters read as
        // little blocks. Needs scale >= 2 to show.
        Rgba light{};
        Rgba shade{};
    };

    explicit Painter(Image& target) : image(target) {}

    // While on, steps paint only onto pixels that are already opaque and keep
    // their alpha: shading inside a shape drawn before.
    void SetClip(bool enabled) { clip = enabled; }
    // While on, steps cut their shape out instead of painting it: the
    // pixel's alpha drops by the colour's alpha (holes in gears, rings).
    void SetErase(bool enabled) { erase = enabled; }

    void Fill(Rgba colour);
    void Rect(int x, int y, int w, int h, Rgba colour);
    // A one-pixel frame around the rectangle's inside edge.
    void Box(int x, int y, int w, int h, Rgba colour);
    void RoundRect(double x, double y, double w, double h, double radius, Rgba colour);
    void Disc(double cx, double cy, double radius, Rgba colour);
    // Pixels whose centre lies between the two radii.
    void Ring(double cx, double cy, double outer, double inner, Rgba colour);
    // A line of square width x width dots from end to end, every pixel on it once.
    void Line(int x0, int y0, int x1, int y1, int width, Rgba colour);
    // Even-odd fill of the closed polygon through the points.
    void Polygon(const std::vector<std::pair<double, double>>& points, Rgba colour);
    // Paints the rows from y0 to y1, colour stops spread evenly over them.
    // bands > 1 quantises with an ordered 4x4 dither for a hand-dithered
    // look; 0 keeps it smooth.
    void VerticalGradient(double y0, double y1, const std::vector<Rgba>& stops, int bands);
    void Radial(double cx, double cy, double radius, Rgba inner, Rgba outer, Ease ease, int bands);
    // A silhouette whose top edge waves around baseY by amplitude pixels.
    // fromTop hangs it from the top edge instead (cave ceilings).
    void Hills(double baseY, double amplitude, double wavelength, Rgba colour, uint64_t seed, HillKind kind, bool fromTop);
    // Trees standing on the most recent Hills edge. False if there is none.
    bool Trees(int count, double minHeight, double maxHeight, Rgba colour, uint64_t seed, TreeKind kind);
    void Stars(int count, double y0, double y1, Rgba colour, uint64_t seed);
    // Brightness noise on non-transparent pixels, +-amount, in cells of cell x cell pixels.
    void Noise(double amount, uint64_t seed, int cell);
    // Spiral arms for portals; phase in turns (0..1) rotates the arms.
    void Swirl(double cx, double cy, double radius, int arms, double twist, double phase, Rgba colour);
    // Colour on transparent pixels that touch opaque ones.
    void Outline(Rgba colour, bool diagonal);
    // A copy of the current silhouette in colour, offset and put behind.
    void Shadow(int dx, int dy, Rgba colour);
    // x is the left edge, centre or right edge by style.align; y the top.
    // Characters without a glyph are skipped (the parser reports them).
    void Text(int x, int y, const std::string& text, Rgba colour, const TextStyle& style);
    // Another picture composited with its top-left corner at (x, y).
    void Stamp(const Image& source, int x, int y, bool flipX, bool flipY);

private:
    void Plot(int x, int y, Rgba colour);

    Image& image;
    bool clip = false;
    bool erase = false;
    std::vector<double> lastEdge;  // top y of the last Hills per column
};

}  // namespace blockfall::tools
