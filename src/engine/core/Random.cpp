#include "engine/core/Random.h"

namespace engine {

namespace {
constexpr uint64_t SEED_SCALE = 0x9E3779B97F4A7C15ull, SEED_OFFSET = 0x632BE59BD9B4E019ull;
}

void Random::Seed(uint64_t s) {
    seed = s;
    state = s * SEED_SCALE + SEED_OFFSET;
}

uint64_t Random::SeedForState() const {
    // SEED_SCALE is odd, so it has an inverse modulo 2^64 (Newton's iteration
    // doubles the correct low bits each round: 5 rounds reach 64).
    uint64_t inverse = SEED_SCALE;
    for (int i = 0; i < 5; ++i) inverse *= 2 - SEED_SCALE * inverse;
    return (state - SEED_OFFSET) * inverse;
}

// splitmix64: small, fast and the same on every platform.
uint32_t Random::Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(max - min);
    return min + static_cast<int>(static_cast<uint64_t>(Next()) * span >> 32);
}

float Random::Range(float min, float max) {
    float t = static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * t;
}

}  // namespace engine
