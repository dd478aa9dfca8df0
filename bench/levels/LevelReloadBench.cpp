// Cost of reloading a shipped level the way a restart or a death does: the
// scene switch (old scene torn down, new one built and woken) plus the
// first frame of the new scene.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "HeadlessGame.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace {

void BM_LevelReload(benchmark::State& state) {
    auto game = HeadlessGame();
    engine::Runtime& rt = *game;
    engine::Log::ToStdout(false);
    engine::DataError err;
    const int level = static_cast<int>(state.range(0));
    if (!rt.scenes->LoadBuildList(engine::Assets::DataPath("build.json"), err) || !rt.scenes->LoadNow(level)) {
        state.SkipWithError("cannot load the level");
        return;
    }
    // A reload happens mid-play: the scene it replaces has started.
    rt.Advance(1);
    for (auto _ : state) {
        if (!rt.scenes->LoadNow(level)) {
            state.SkipWithError("cannot reload the level");
            return;
        }
        rt.input->BeginFrame();
        rt.Frame(rt.Options().frameStep);
    }
    state.counters["objects"] = static_cast<double>(rt.world.ObjectCount());
}
// One case per level of the build list, so a new level is measured too.
const bool registered = [] {
    std::ifstream in(std::string(BLOCKFALL_DATA_DIR) + "/build.json");
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    auto* bench = benchmark::RegisterBenchmark("BM_LevelReload", BM_LevelReload);
    bench->Unit(benchmark::kMicrosecond);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) return false;
    int index = 0;
    for (const auto& scene : doc["scenes"]) {
        if (scene.is_object() && scene.value("file", "").rfind("levels/", 0) == 0) bench->Arg(index);
        ++index;
    }
    return true;
}();

}  // namespace
