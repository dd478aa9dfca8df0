#pragma once
// What a run's play depends on beyond the game's code and data: the physics
// library and how this build does float arithmetic. Builds that agree on
// both play a run to the same bit (the gcc and the clang build do), so a
// recorded run carries them (the replay's "engine" line) and a verifier of
// another build refuses the run instead of judging it by physics it was not
// played with.
#include <string>

namespace engine {

class PhysicsBuild {
public:
    // The linked physics library and its version, e.g. "box2d-2.4.1". One word.
    static std::string PhysicsVersion();
    // The float model the simulation was compiled for, from the compiler's
    // macros: the architecture's float unit (x86_64 evaluates floats in SSE2
    // registers, never in x87's wider ones), whether multiply-adds may be
    // fused (the build turns that off: a fused one rounds once, not twice)
    // and fast-math, e.g. "x86_64-sse2,fp-contract=off". One word.
    static std::string FloatMode();
};

}  // namespace engine
