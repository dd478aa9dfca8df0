#pragma once
// The game's random numbers: one seeded generator per run, so a headless run
// or a replay with the same seed makes the same choices.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t SeedValue() const { return seed; }
    // The seed whose Seed() puts the generator where it is now: a run that
    // starts in the middle of a session is replayed from it.
    uint64_t SeedForState() const;
    uint32_t Next();
    // Whole number in [min, max).
    int Range(int min, int max);
    // Number in [min, max].
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }

private:
    uint64_t seed = 1;
    uint64_t state = 0;
};

// The generator of the running engine.
Random& Rng();

}  // namespace engine
