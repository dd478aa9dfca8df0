/*
 * Rasterises shapes, gradients, terrain, text and effects onto an image owned by the caller.
 * Shapes decide which pixels they cover and pass them to Plot, which applies the erase mode first,
 * then clip, then plain blending. Noise, Outline and Shadow write to the image directly, so those
 * two modes do not affect them. Hills leaves its contour in lastEdge and Trees reads it, so Hills
 * has to run first. Randomness comes from the seeds passed in, so equal arguments on an equal
 * canvas repeat the same picture.
 */
#include "Painter.h"

#include "PixelFont.h"
#include "Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace blockfall::tools {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

// Classic 4x4 Bayer thresholds, as fractions in (0, 1).
double BayerThreshold(int x, int y) {
    // Adding 0.5 keeps thresholds between 1/32 and 31/32, so a fraction of exactly 0 is not
    // rounded up. The & 3 repeats the table every four pixels.
    static constexpr int MATRIX[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (MATRIX[y & 3][x & 3] + 0.5) / 16.0;
}

// Snaps t to one of bands evenly spaced levels, letting the pixel's threshold choose between the
// two nearest. With 5 bands and t = 0.6, scaled is 2.4: the 6 of 16 pixels whose threshold is
// below 0.4 get 0.75, the other 10 get 0.5.
double Quantise(double t, int bands, int x, int y) {
    // Also keeps bands - 1 from being 0 in the divisions below.
    if (bands <= 1) {
        return t;
    }
    double scaled = t * (bands - 1);
    double low = std::floor(scaled);
    double frac = scaled - low;
    double q = frac > BayerThreshold(x, y) ? low + 1.0 : low;
    return std::clamp(q / (bands - 1), 0.0, 1.0);
}

double ApplyEase(double t, Painter::Ease ease) {
    switch (ease) {
        case Painter::Ease::In: return t * t;
        case Painter::Ease::Out: return 1.0 - (1.0 - t) * (1.0 - t);
        case Painter::Ease::Smooth: return t * t * (3.0 - 2.0 * t);
        case Painter::Ease::Linear: break;
    }
    return t;
}

// Needs at least one stop. With three stops and t = 0.75, scaled is 1.5, so the result is halfway
// between the second and third.
Rgba SampleStops(const std::vector<Rgba>& stops, double t) {
    if (stops.size() == 1) {
        return stops.front();
    }
    double scaled = std::clamp(t, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    // At t = 1 scaled equals size - 1, which has no right neighbour; the limit stays on the last
    // pair and the mix factor becomes 1.
    size_t index = std::min(static_cast<size_t>(scaled), stops.size() - 2);
    return Rgba::Lerp(stops[index], stops[index + 1], scaled - static_cast<double>(index));
}

Rgba WithAlpha(Rgba colour, double alpha) {
    colour.a = static_cast<uint8_t>(std::clamp(std::lround(colour.a * alpha), 0L, 255L));
    return colour;
}

}  // namespace

// Erase is tested first, so it wins when both modes are on. Coordinates off the canvas are
// harmless in each branch, because Image drops the write.
void Painter::Plot(int x, int y, Rgba colour) {
    if (erase) {
        Rgba below = image.At(x, y);
        // Integer division rounds down: alpha 200 cut by a colour of alpha 128 leaves 200 * 127 /
        // 255 = 99. A colour of alpha 255 leaves 0.
        below.a = static_cast<uint8_t>(below.a * (255 - colour.a) / 255);
        // A fully cut pixel is reset to the empty value, so no colour stays behind under alpha 0.
        image.Set(x, y, below.a == 0 ? Rgba{} : below);
        return;
    }
    if (!clip) {
        image.Blend(x, y, colour);
        return;
    }
    Rgba below = image.At(x, y);
    // Any non-zero alpha passes, so half-transparent pixels are shaded too.
    if (below.a == 0) {
        return;
    }
    // Over would weigh the colours by the pixel's own alpha and raise it. Mixing against an opaque
    // copy makes the result depend on the new colour's alpha alone, and the old alpha is put back
    // afterwards.
    Rgba opaque = below;
    opaque.a = 255;
    Rgba mixed = Rgba::Over(opaque, colour);
    mixed.a = below.a;
    image.Set(x, y, mixed);
}

void Painter::Fill(Rgba colour) { Rect(0, 0, image.Width(), image.Height(), colour); }

// A width or height of 0 or less paints nothing, which Box relies on for its short sides.
void Painter::Rect(int x, int y, int w, int h, Rgba colour) {
    for (int py = y; py < y + h; ++py) {
        for (int px = x; px < x + w; ++px) {
            Plot(px, py, colour);
        }
    }
}

void Painter::RoundRect(double x, double y, double w, double h, double radius, Rgba colour) {
    // Half the shorter side is the limit at which the corner centres meet; beyond it the clamp
    // ranges below would turn inside out. At the limit a square becomes a circle.
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2.0);
    for (int py = static_cast<int>(std::floor(y)); py < static_cast<int>(std::ceil(y + h)); ++py) {
        for (int px = static_cast<int>(std::floor(x)); px < static_cast<int>(std::ceil(x + w)); ++px) {
            double sx = px + 0.5;
            double sy = py + 0.5;
            if (sx < x || sy < y || sx > x + w || sy > y + h) {
                continue;
            }
            // (nx, ny) is the nearest point of the rectangle shrunk by radius. The distance to it
            // is 0 in the middle and purely horizontal or vertical along the sides, so the radius
            // test trims just the corners.
            double nx = std::clamp(sx, x + radius, x + w - radius);
            double ny = std::clamp(sy, y + radius, y + h - radius);
            double dx = sx - nx;
            double dy = sy - ny;
            // The small tolerance keeps centres that lie on the arc but come out slightly too far
            // through rounding.
            if (dx * dx + dy * dy <= radius * radius + 1e-9) {
                Plot(px, py, colour);
            }
        }
    }
}

// Since pixel centres are tested, the position matters as much as the radius: radius 1 around (4,
// 4) covers a 2 x 2 block, while around (4.5, 4.5) it covers a plus of 5 pixels.
void Painter::Disc(double cx, double cy, double radius, Rgba colour) {
    int x0 = static_cast<int>(std::floor(cx - radius));
    int x1 = static_cast<int>(std::ceil(cx + radius));
    int y0 = static_cast<int>(std::floor(cy - radius));
    int y1 = static_cast<int>(std::ceil(cy + radius));
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            double dx = px + 0.5 - cx;
            double dy = py + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius) {
                Plot(px, py, colour);
            }
        }
    }
}

void Painter::VerticalGradient(double y0, double y1, const std::vector<Rgba>& stops, int bands) {
    // Avoids dividing by zero when y1 is not below y0.
    double span = std::max(y1 - y0, 1e-6);
    int top = std::max(0, static_cast<int>(std::floor(y0)));
    int bottom = std::min(image.Height(), static_cast<int>(std::ceil(y1)));
    for (int py = top; py < bottom; ++py) {
        // Sampled at the row centre: over rows 0 to 10 the first row gets t = 0.05 and the last
        // 0.95.
        double t = std::clamp((py + 0.5 - y0) / span, 0.0, 1.0);
        for (int px = 0; px < image.Width(); ++px) {
            Plot(px, py, SampleStops(stops, Quantise(t, bands, px, py)));
        }
    }
}

void Painter::Radial(double cx, double cy, double radius, Rgba inner, Rgba outer, Ease ease, int bands) {
    radius = std::max(radius, 1e-6);
    for (int py = 0; py < image.Height(); ++py) {
        for (int px = 0; px < image.Width(); ++px) {
            double d = std::hypot(px + 0.5 - cx, py + 0.5 - cy) / radius;
            // A shortcut for a transparent outer colour. With a visible one, the area beyond the
            // radius is painted too, out to the canvas corners.
            if (d >= 1.0 && outer.a == 0) {
                continue;
            }
            // The easing comes before the banding, so it changes how wide the bands are and not
            // their colours.
            double t = Quantise(ApplyEase(std::min(d, 1.0), ease), bands, px, py);
            Plot(px, py, Rgba::Lerp(inner, outer, t));
        }
    }
}

void Painter::Hills(double baseY, double amplitude, double wavelength, Rgba colour, uint64_t seed, HillKind kind, bool fromTop) {
    Random random(seed);
    // Keeps the division by the wavelength away from zero.
    wavelength = std::max(wavelength, 2.0);
    // Three octaves: the big shape and two rougher ones on top.
    const double scales[3] = {1.0, 0.43, 0.19};
    const double weights[3] = {1.0, 0.35, 0.15};
    double phases[3];
    // The phases slide the three octaves against one another, so it is the seed that changes the
    // contour.
    for (double& phase : phases) {
        phase = random.Uniform();
    }
    // Replaces the contour of an earlier call, with one entry per column.
    lastEdge.assign(static_cast<size_t>(image.Width()), 0.0);
    for (int px = 0; px < image.Width(); ++px) {
        double sum = 0.0;
        for (int o = 0; o < 3; ++o) {
            double u = (px + 0.5) / (wavelength * scales[o]) + phases[o];
            double wave;
            if (kind == HillKind::Peaks) {
                // f is the position within one period: the wave is -1 at f = 0, 0 at 0.25 and 1 at
                // 0.5.
                double f = u - std::floor(u);
                wave = 1.0 - 4.0 * std::abs(f - 0.5);  // triangle -1..1, sharp tops
            } else {
                wave = std::sin(u * TAU);
            }
            sum += weights[o] * wave;
        }
        // The weights add up to 1.5, so this brings the sum back to -1..1 and the edge stays
        // within amplitude of baseY.
        sum /= 1.5;
        // y grows downwards, so a crest is subtracted for ground and added for a ceiling, where it
        // hangs lower.
        double edge = fromTop ? baseY + amplitude * sum : baseY - amplitude * sum;
        int e = static_cast<int>(std::lround(edge));
        // Stored for ceilings as well, so Trees called after one starts from the ceiling's lower
        // edge.
        lastEdge[static_cast<size_t>(px)] = e;
        if (fromTop) {
            for (int py = 0; py <= e; ++py) {
                Plot(px, py, colour);
            }
        } else {
            for (int py = e; py < image.Height(); ++py) {
                Plot(px, py, colour);
            }
        }
    }
}

// Draws a column and a height per tree from the seed, then builds the tree upwards from the stored
// contour. A Hills call on a canvas of zero width leaves the contour empty, so that returns false
// too.
bool Painter::Trees(int count, double minHeight, double maxHeight, Rgba colour, uint64_t seed, TreeKind kind) {
    if (lastEdge.empty()) {
        return false;
    }
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        int x = random.Below(image.Width());
        // A maxHeight below minHeight is treated as equal to it.
        double height = random.Range(minHeight, std::max(minHeight, maxHeight));
        // Two rows below the stored edge, so the foot overlaps the hill instead of just touching
        // it.
        int baseY = static_cast<int>(lastEdge[static_cast<size_t>(x)]) + 2;
        int h = std::max(3, static_cast<int>(std::lround(height)));
        if (kind == TreeKind::Pine) {
            // Stacked tiers: each third widens then steps back in, the
            // silhouette that reads as a conifer at a glance.
            int trunk = std::max(1, h / 6);
            Rect(x, baseY - trunk, 1, trunk + 1, colour);
            int crown = h - trunk;
            for (int dy = 0; dy < crown; ++dy) {
                double depth = static_cast<double>(dy) / crown;
                // Rows where tier is 0 start a new tier and are drawn half a pixel narrower per
                // side before rounding. For h = 20 the crown has 17 rows and tiers start at 5, 10
                // and 15; row 10 gets half-width 3.26, drawn as 3 where it would have been 4.
                int tier = crown / 3 > 0 ? dy % std::max(2, crown / 3) : 0;
                double half = depth * h * 0.32 - (tier == 0 && dy > 0 ? 1.0 : 0.0) * 0.5;
                int halfWidth = std::max(0, static_cast<int>(std::lround(half)));
                // Rows run from the tip down, and the last one lies directly above the trunk.
                int y = baseY - trunk - crown + dy;
                Rect(x - halfWidth, y, 2 * halfWidth + 1, 1, colour);
            }
        } else {
            // The trunk takes two fifths of the height and three overlapping discs form the crown.
            // For h = 20 that is a trunk of 8 and a main radius of 12 * 0.6 + 1 = 8.2.
            int trunk = std::max(2, h * 2 / 5);
            Rect(x, baseY - trunk, 1 + h / 10, trunk + 1, colour);
            double r = (h - trunk) * 0.6 + 1.0;
            Disc(x + 0.5, baseY - trunk - r * 0.8, r, colour);
            Disc(x - r * 0.5, baseY - trunk - r * 0.5, r * 0.7, colour);
            Disc(x + r * 0.6, baseY - trunk - r * 0.45, r * 0.65, colour);
        }
    }
    return true;
}

// A star takes the same four draws whether or not it turns out big, so raising count adds stars
// without moving the earlier ones.
void Painter::Stars(int count, double y0, double y1, Rgba colour, uint64_t seed) {
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        int x = random.Below(image.Width());
        int y = static_cast<int>(random.Range(y0, y1));
        double brightness = random.Range(0.35, 1.0);
        // About one star in nine gets four fainter arms.
        bool big = random.Below(9) == 0;
        Plot(x, y, WithAlpha(colour, brightness));
        if (big) {
            Rgba arm = WithAlpha(colour, brightness * 0.45);
            Plot(x - 1, y, arm);
            Plot(x + 1, y, arm);
            Plot(x, y - 1, arm);
            Plot(x, y + 1, arm);
        }
    }
}

void Painter::Noise(double amount, uint64_t seed, int cell) {
    cell = std::max(cell, 1);
    for (int py = 0; py < image.Height(); ++py) {
        for (int px = 0; px < image.Width(); ++px) {
            Rgba c = image.At(px, py);
            if (c.a == 0) {
                continue;
            }
            // Hashing the cell position instead of drawing in sequence gives a cell's pixels one
            // common shade, and skipped transparent pixels do not disturb the others.
            uint64_t h = Random::Hash(seed, static_cast<uint64_t>(px / cell), static_cast<uint64_t>(py / cell));
            // The top 53 bits become a fraction in [0, 1), then a value from -amount up to amount.
            // With amount 0.1 a channel of 200 ends up between 180 and 220, while black stays
            // black because the change is a factor.
            double v = (static_cast<double>(h >> 11) / 9007199254740992.0 * 2.0 - 1.0) * amount;
            auto shade = [v](uint8_t ch) { return static_cast<uint8_t>(std::clamp(std::lround(ch * (1.0 + v)), 0L, 255L)); };
            image.Set(px, py, Rgba{shade(c.r), shade(c.g), shade(c.b), c.a});
        }
    }
}

void Painter::Swirl(double cx, double cy, double radius, int arms, double twist, double phase, Rgba colour) {
    radius = std::max(radius, 1e-6);
    for (int py = 0; py < image.Height(); ++py) {
        for (int px = 0; px < image.Width(); ++px) {
            double dx = px + 0.5 - cx;
            double dy = py + 0.5 - cy;
            double r = std::hypot(dx, dy) / radius;
            if (r > 1.0) {
                continue;
            }
            double theta = std::atan2(dy, dx);
            // The sine has arms crests around the circle, and twist adds that many waves from
            // centre to rim. A phase of 1 moves the pattern by one crest, a turn of 1 / arms, so
            // phases 0 and 1 look the same and an animation can loop.
            double v = 0.5 + 0.5 * std::sin(arms * theta + twist * r * TAU - phase * TAU);
            // Squaring thins the arms: the midpoint 0.5 drops to 0.25 while the crest stays 1.
            double alpha = v * v;
            // Fade the rim into the surroundings and keep a bright core.
            alpha *= std::clamp((1.0 - r) / 0.3, 0.0, 1.0);
            // The core fades from 1 at the centre to 0 at r = 1 / 2.6, about 0.38. Taking the
            // larger value lets the arms emerge from it without a gap.
            alpha = std::max(alpha, std::clamp(1.0 - r * 2.6, 0.0, 1.0));
            // Four alpha steps keep it reading as pixel art after scaling.
            alpha = std::round(alpha * 4.0) / 4.0;
            // Anything below 0.125 was rounded to 0 and is left out.
            if (alpha > 0.0) {
                Plot(px, py, WithAlpha(colour, alpha));
            }
        }
    }
}

void Painter::Outline(Rgba colour, bool diagonal) {
    // Neighbours are read from a copy. Reading the live image would count fresh outline pixels as
    // part of the shape and spread the colour across the canvas.
    Image before = image;
    for (int py = 0; py < image.Height(); ++py) {
        for (int px = 0; px < image.Width(); ++px) {
            if (before.At(px, py).a != 0) {
                continue;
            }
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    if ((dx == 0 && dy == 0) || (!diagonal && dx != 0 && dy != 0)) {
                        continue;
                    }
                    // Neighbours beyond the canvas read as transparent, so border pixels need no
                    // special case.
                    touches = before.At(px + dx, py + dy).a != 0;
                }
            }
            if (touches) {
                image.Set(px, py, colour);
            }
        }
    }
}

// Builds the shadow on an empty canvas, blends the present picture over it and then replaces the
// caller's image with the result.
void Painter::Shadow(int dx, int dy, Rgba colour) {
    Image result(image.Width(), image.Height());
    for (int py = 0; py < image.Height(); ++py) {
        for (int px = 0; px < image.Width(); ++px) {
            // Reading backwards moves the silhouette forwards: with an offset of (2, 1), pixel (5,
            // 5) takes its shadow from (3, 4).
            Rgba c = image.At(px - dx, py - dy);
            if (c.a != 0) {
                // Scaling by the source alpha keeps soft edges soft in the shadow.
                result.Set(px, py, WithAlpha(colour, c.a / 255.0));
            }
        }
    }
    for (int py = 0; py < image.Height(); ++py) {
        for (int px = 0; px < image.Width(); ++px) {
            result.Blend(px, py, image.At(px, py));
        }
    }
    image = result;
}

void Painter::Box(int x, int y, int w, int h, Rgba colour) {
    if (w <= 0 || h <= 0) {
        return;
    }
    Rect(x, y, w, 1, colour);
    if (h > 1) {
        Rect(x, y + h - 1, w, 1, colour);
    }
    // The sides leave out the top and bottom rows, so a translucent colour is not blended twice in
    // the corners. For h of 1 or 2 the side height is 0 or less and nothing is drawn.
    Rect(x, y + 1, 1, h - 2, colour);
    if (w > 1) {
        Rect(x + w - 1, y + 1, 1, h - 2, colour);
    }
}

void Painter::Ring(double cx, double cy, double outer, double inner, Rgba colour) {
    int x0 = static_cast<int>(std::floor(cx - outer));
    int x1 = static_cast<int>(std::ceil(cx + outer));
    int y0 = static_cast<int>(std::floor(cy - outer));
    int y1 = static_cast<int>(std::ceil(cy + outer));
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            double d2 = (px + 0.5 - cx) * (px + 0.5 - cx) + (py + 0.5 - cy) * (py + 0.5 - cy);
            // The inner bound is exclusive and Disc includes its rim, so a Disc of radius inner
            // fits inside without sharing pixels.
            if (d2 <= outer * outer && d2 > inner * inner) {
                Plot(px, py, colour);
            }
        }
    }
}

void Painter::Line(int x0, int y0, int x1, int y1, int width, Rgba colour) {
    width = std::max(width, 1);
    // Bresenham; the brush is stamped into a mask first so a translucent
    // colour does not darken where dots overlap.
    int minX = std::min(x0, x1) - width;
    int minY = std::min(y0, y1) - width;
    // The margin of width pixels around the end points leaves room for the brush, whose dots reach
    // past the line.
    Image mask(std::abs(x1 - x0) + 2 * width + 1, std::abs(y1 - y0) + 2 * width + 1);
    int dx = std::abs(x1 - x0);
    // Held as a negative number, so that err = dx + dy weighs both directions in a single sum.
    int dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0;
    int y = y0;
    // Centres the brush: width 3 reaches one pixel to both sides, while width 2 has its extra
    // pixel to the right and below.
    int lead = (width - 1) / 2;
    while (true) {
        for (int by = 0; by < width; ++by) {
            for (int bx = 0; bx < width; ++bx) {
                mask.Set(x - lead + bx - minX, y - lead + by - minY, Rgba{0, 0, 0, 255});
            }
        }
        // Tested after stamping, so the end point is drawn and a line of zero length still gives
        // one dot.
        if (x == x1 && y == y1) {
            break;
        }
        // Both tests use this saved value, since the first may change err; if both pass, the step
        // is diagonal. From (0, 0) to (4, 2) the path is (1, 1), (2, 1), (3, 2), (4, 2).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    for (int my = 0; my < mask.Height(); ++my) {
        for (int mx = 0; mx < mask.Width(); ++mx) {
            if (mask.At(mx, my).a != 0) {
                Plot(mx + minX, my + minY, colour);
            }
        }
    }
}

// Scans row by row: collects where the edges cross the row's centre line, sorts those positions
// and fills between pairs.
void Painter::Polygon(const std::vector<std::pair<double, double>>& points, Rgba colour) {
    if (points.size() < 3) {
        return;
    }
    double minY = points[0].second;
    double maxY = points[0].second;
    for (const auto& p : points) {
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    for (int py = static_cast<int>(std::floor(minY)); py <= static_cast<int>(std::ceil(maxY)); ++py) {
        double sy = py + 0.5;
        std::vector<double> crossings;
        for (size_t i = 0; i < points.size(); ++i) {
            auto [ax, ay] = points[i];
            auto [bx, by] = points[(i + 1) % points.size()];
            // One end is inclusive and the other exclusive, so a corner exactly on the scan line
            // is not counted twice where the outline passes through, and the crossings stay even
            // in number. Horizontal edges fail both tests, which keeps by - ay from being 0 below.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) {
                crossings.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Crossings pair up as enter and leave. Crossings at 2.0 and 5.0 fill pixels 2, 3 and 4.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixel centres inside [left, right].
            int from = static_cast<int>(std::ceil(crossings[i] - 0.5));
            int to = static_cast<int>(std::floor(crossings[i + 1] - 0.5));
            for (int px = from; px <= to; ++px) {
                Plot(px, py, colour);
            }
        }
    }
}

void Painter::Text(int x, int y, const std::string& text, Rgba colour, const TextStyle& style) {
    int scale = std::max(style.scale, 1);
    // Measured with the same spacing and scale as the advance at the end of the loop; the two must
    // agree or centred and right-aligned text shifts.
    int width = PixelFont::Measure(text, style.spacing) * scale;
    int left = style.align == Align::Centre ? x - width / 2 : style.align == Align::Right ? x - width : x;
    for (char c : text) {
        auto glyph = PixelFont::Find(c);
        if (!glyph) {
            continue;
        }
        for (int gy = 0; gy < PixelFont::HEIGHT; ++gy) {
            for (int gx = 0; gx < glyph->width; ++gx) {
                if (glyph->rows[static_cast<size_t>(gy)][static_cast<size_t>(gx)] != '#') {
                    continue;
                }
                int cellX = left + gx * scale;
                int cellY = y + gy * scale;
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        Rgba ink = colour;
                        // Shade is tested before light, so it takes the two corners where both
                        // edges meet. With both set, a cell at scale 2 has 3 shade pixels and 1
                        // light; at scale 3 it has 5 shade, 3 light and 1 of the text colour.
                        if (scale >= 2 && style.shade.a != 0 && (sx == scale - 1 || sy == scale - 1)) {
                            ink = style.shade;
                        } else if (scale >= 2 && style.light.a != 0 && (sx == 0 || sy == 0)) {
                            ink = style.light;
                        }
                        Plot(cellX + sx, cellY + sy, ink);
                    }
                }
            }
        }
        left += (glyph->width + style.spacing) * scale;
    }
}

void Painter::Stamp(const Image& source, int x, int y, bool flipX, bool flipY) {
    for (int sy = 0; sy < source.Height(); ++sy) {
        for (int sx = 0; sx < source.Width(); ++sx) {
            // Flipping changes which source pixel is read and leaves the target rectangle in
            // place. In erase mode the source's alpha cuts its shape out.
            int fx = flipX ? source.Width() - 1 - sx : sx;
            int fy = flipY ? source.Height() - 1 - sy : sy;
            Plot(x + sx, y + sy, source.At(fx, fy));
        }
    }
}

}  // namespace blockfall::tools
