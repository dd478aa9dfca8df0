#pragma once

#include <cstdint>

namespace blockfall::tools {

// One straight-alpha pixel, 8 bits per channel.
struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const Rgba&) const = default;

    // t in [0, 1]; mixes every channel including alpha.
    static Rgba Lerp(Rgba from, Rgba to, double t);
    // Straight-alpha "over": src composited onto dst.
    static Rgba Over(Rgba dst, Rgba src);
};

}  // namespace blockfall::tools
