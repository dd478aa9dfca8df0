// Headless simulation speed of shipped levels: game seconds simulated per
// wall-clock second on one core, with the level playing (blocks settled,
// hero active) and no input.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "HeadlessGame.h"
#include "engine/input/Input.h"
#include "levels/LevelCases.h"

namespace {

void BM_LevelSimulation(benchmark::State& state) {
    auto game = HeadlessGame();
    engine::Runtime& rt = *game;
    if (!StartLevel(rt, state)) return;
    rt.Advance(3);  // past the assembly
    const int framesPerIteration = 60;
    const int loadsBefore = rt.scenes->LoadCount();
    for (auto _ : state) {
        for (int i = 0; i < framesPerIteration; ++i) {
            rt.input->BeginFrame();
            rt.Frame(rt.Options().frameStep);
        }
    }
    // One iteration is one second of game time.
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Levels whose hero dies with no input reload themselves; each reload
    // is part of the cost.
    state.counters["reloads_per_s"] =
        static_cast<double>(rt.scenes->LoadCount() - loadsBefore) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["objects"] = static_cast<double>(rt.world.ObjectCount());
}
const bool registered = RegisterPerLevel("BM_LevelSimulation", BM_LevelSimulation, benchmark::kMillisecond);

}  // namespace
