// One frame with one physics step of a scene of 500 grid blocks, each with a
// trigger area over the cell below it (the shape of block gravity).
#include <benchmark/benchmark.h>

#include "HeadlessGame.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace {

nlohmann::json GridScene(int columns, int rows) {
    nlohmann::json blocks = nlohmann::json::array();
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            blocks.push_back({{"name", "Block " + std::to_string(x) + "," + std::to_string(y)},
                              {"position", {x, y}},
                              {"layer", "Block"},
                              {"components", {{{"type", "BoxCollider"}, {"size", {1, 1}}}}},
                              {"children",
                               {{{"name", "Below"},
                                 {"position", {0, -1}},
                                 {"components", {{{"type", "BoxCollider"}, {"size", {0.8, 0.8}}, {"isTrigger", true}}}}}}}});
    return {{"objects", {{{"name", "Grid"}, {"children", blocks}}}}};
}

void BM_FrameWith500Blocks(benchmark::State& state) {
    auto game = HeadlessGame();
    engine::Runtime& rt = *game;
    engine::DataError err;
    rt.world.BeginBuild();
    auto roots = rt.scenes->Build(GridScene(25, 20), "bench", err);
    rt.world.EndBuild(roots ? *roots : std::vector<engine::SceneObject*>{});
    if (!roots) {
        state.SkipWithError(err.text.c_str());
        return;
    }
    rt.Frame(engine::Time::FIXED_DELTA_TIME);  // settle the first contacts
    for (auto _ : state) {
        rt.input->BeginFrame();
        rt.Frame(engine::Time::FIXED_DELTA_TIME);  // exactly one physics step
    }
    state.counters["colliders"] = static_cast<double>(rt.physics->ColliderCount());
}
BENCHMARK(BM_FrameWith500Blocks)->Unit(benchmark::kMicrosecond);

}  // namespace
