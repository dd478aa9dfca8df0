// Headless simulation speed of shipped levels: game seconds simulated per
// wall-clock second on one core, with the level playing (blocks settled,
// hero active) and no input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "HeadlessGame.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace {

void BM_LevelSimulation(benchmark::State& state) {
    auto game = HeadlessGame();
    engine::Runtime& rt = *game;
    engine::Log::ToStdout(false);
    engine::DataError err;
    if (!rt.scenes->LoadBuildList(engine::Assets::DataPath("build.json"), err) || !rt.scenes->LoadNow(state.range(0))) {
        state.SkipWithError("cannot load the level");
        return;
    }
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
// One case per level of the build list, so a new level is measured too.
const bool registered = [] {
    std::ifstream in(std::string(BLOCKFALL_DATA_DIR) + "/build.json");
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    auto* bench = benchmark::RegisterBenchmark("BM_LevelSimulation", BM_LevelSimulation);
    bench->Unit(benchmark::kMillisecond);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) return false;
    int index = 0;
    for (const auto& scene : doc["scenes"]) {
        if (scene.is_object() && scene.value("file", "").rfind("levels/", 0) == 0) bench->Arg(index);
        ++index;
    }
    return true;
}();

}  // namespace
