#pragma once
// The engine's clocks. Behaviours read time only from here, never from the
// wall clock, so a pause freezes every wait and tween and a headless run with
// a fixed frame step is deterministic.
#include <cstdint>

namespace engine {

struct Time {
    static constexpr float FIXED_DELTA_TIME = 0.02f;  // seconds of scaled time per physics step
    // A physics step is taken this much short of a whole step, so float
    // rounding cannot drop one: the carried remainder may dip below 0 by it.
    static constexpr double FIXED_STEP_TOLERANCE = 1e-6;
    // The longest frame a window plays: a long stall (window dragged,
    // debugger) must not teleport the game.
    static constexpr float MAX_FRAME_DELTA = 0.1f;

    float timeScale = 1;
    float unscaledDeltaTime = 0;  // seconds of real time this frame
    float frameDeltaTime = 0;     // unscaledDeltaTime x timeScale
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;      // real seconds since start
    double fixedTime = 0;         // scaled seconds of physics steps done
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    bool focused = true;

    // Delta of the running step: the fixed step inside physics steps, the
    // frame's scaled delta otherwise.
    float DeltaTime() const { return inFixedStep ? FIXED_DELTA_TIME : frameDeltaTime; }
};

// The clocks of the running engine.
Time& CurrentTime();

}  // namespace engine
