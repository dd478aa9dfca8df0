/*
 * Next advances a 64-bit counter and scrambles it with Mix; the other draws build on Next, so
 * results depend on the order of calls, while Hash keeps no state.
 */
#include "Random.h"

namespace blockfall::tools {

namespace {
uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

uint64_t Random::Next() {
    state += 0x9e3779b97f4a7c15ULL;
    return Mix(state);
}

double Random::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Random::Range(double low, double high) { return low + (high - low) * Uniform(); }

int Random::Below(int count) {
    if (count <= 0) {
        return 0;
    }
    // A count of 0 or less returned earlier without using up a draw.
    return static_cast<int>(Next() % static_cast<uint64_t>(count));
}

// Chained rounds make the argument order matter, so cells (1, 2) and (2, 1) generally differ.
uint64_t Random::Hash(uint64_t a, uint64_t b, uint64_t c) { return Mix(Mix(Mix(a + 0x9e3779b97f4a7c15ULL) ^ b) ^ c); }

}  // namespace blockfall::tools
