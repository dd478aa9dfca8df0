#pragma once
// What the per-level benchmarks share: one case per level of the build list
// (so a new level is measured too), and a level loaded in a headless game.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

// Registers `run` with the build index of every level as its argument.
inline bool RegisterPerLevel(const char* name, void (*run)(benchmark::State&), benchmark::TimeUnit unit) {
    std::ifstream in(std::string(BLOCKFALL_DATA_DIR) + "/build.json");
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    auto* bench = benchmark::RegisterBenchmark(name, run);
    bench->Unit(unit);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) return false;
    int index = 0;
    for (const auto& scene : doc["scenes"]) {
        if (scene.is_object() && scene.value("file", "").rfind("levels/", 0) == 0) bench->Arg(index);
        ++index;
    }
    return true;
}

// Loads the level of the case (quietly); false, with the case skipped, when
// it cannot be loaded.
inline bool StartLevel(engine::Runtime& rt, benchmark::State& state) {
    engine::Log::ToStdout(false);
    engine::DataError err;
    if (!rt.scenes->LoadBuildList(engine::Assets::DataPath("build.json"), err) ||
        !rt.scenes->LoadNow(static_cast<int>(state.range(0)))) {
        state.SkipWithError("cannot load the level");
        return false;
    }
    return true;
}
