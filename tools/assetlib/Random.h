#pragma once

#include <cstdint>

namespace blockfall::tools {

// Small seeded generator (splitmix64). The standard distributions differ
// between library versions; this one gives the same assets everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}

    uint64_t Next();
    // Uniform in [0, 1).
    double Uniform();
    double Range(double low, double high);
    // Uniform whole number in [0, count); 0 when count <= 0.
    int Below(int count);

    // Order-free hash of a few numbers, for noise that depends on position only.
    static uint64_t Hash(uint64_t a, uint64_t b, uint64_t c);

private:
    uint64_t state;
};

}  // namespace blockfall::tools
