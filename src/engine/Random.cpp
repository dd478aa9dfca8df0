/*
 * Turns one 64-bit state into a repeatable number stream; whatever shares a generator shares its
 * sequence, so adding or reordering draws changes every later result.
 */
#include "engine/Random.h"

namespace engine {

void Random::Seed(uint64_t s) {
    seed = s;
    state = s * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
}

// splitmix64: small, fast and the same on every platform.
uint32_t Random::Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int Random::Range(int min, int max) {
    // The upper end is exclusive, and an empty range returns min without using up a draw.
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(max - min);
    // Scales the draw instead of taking a remainder: with span 6, a draw of 0x80000000 (half of
    // 2^32) gives 3.
    return min + static_cast<int>(static_cast<uint64_t>(Next()) * span >> 32);
}

float Random::Range(float min, float max) {
    // 24 bits fit a float exactly, so t runs from 0 to 1 with both ends possible.
    float t = static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * t;
}

}  // namespace engine
