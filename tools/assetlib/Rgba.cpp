/*
 * Mixes colours in floating point and rounds back to 8 bits; Lerp treats the four channels alike,
 * while Over weighs colour by alpha.
 */
#include "Rgba.h"

#include <algorithm>
#include <cmath>

namespace blockfall::tools {

namespace {
uint8_t Mix(uint8_t a, uint8_t b, double t) {
    double v = a + (b - a) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
}  // namespace

Rgba Rgba::Lerp(Rgba from, Rgba to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return Rgba{Mix(from.r, to.r, t), Mix(from.g, to.g, t), Mix(from.b, to.b, t), Mix(from.a, to.a, t)};
}

Rgba Rgba::Over(Rgba dst, Rgba src) {
    // Together with the next test this leaves both alphas above 0, so outA is not 0 in the
    // division below.
    if (src.a == 255 || dst.a == 0) {
        return src;
    }
    if (src.a == 0) {
        return dst;
    }
    double sa = src.a / 255.0;
    double da = dst.a / 255.0;
    double outA = sa + da * (1.0 - sa);
    auto channel = [&](uint8_t s, uint8_t d) {
        // Red 255 at alpha 128 over opaque black gives red 128 and alpha 255.
        double v = (s * sa + d * da * (1.0 - sa)) / outA;
        return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    return Rgba{channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b),
                static_cast<uint8_t>(std::clamp(std::lround(outA * 255.0), 0L, 255L))};
}

}  // namespace blockfall::tools
