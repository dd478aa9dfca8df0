// Drawing in a window (needs a display; under Xvfb SDL draws through the
// software GL renderer): one frame of a level at 1920x1080 against one
// full-screen picture drawn by the same renderer, the least a frame costs.
// Compare the two times: the level's frame should stay within a small
// multiple of the picture's.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

namespace {

std::unique_ptr<engine::Runtime> WindowedGame() {
    engine::RuntimeOptions o;
    o.memoryPrefs = true;
    o.dataDir = BLOCKFALL_DATA_DIR;
    o.assetDir = BLOCKFALL_ASSETS_DIR;
    o.window.width = 1920;
    o.window.height = 1080;
    o.seed = 1;
    auto rt = std::make_unique<engine::Runtime>(o);
    engine::Log::ToStderr(false);
    RegisterGame(*rt);
    return rt;
}

bool HasWindow(benchmark::State& state, engine::Runtime& rt) {
    if (!std::getenv("DISPLAY") || rt.renderer->IsHeadless()) {
        state.SkipWithError("no window (set DISPLAY, e.g. under Xvfb)");
        return false;
    }
    return true;
}

void BM_WindowLevelFrame(benchmark::State& state) {
    auto game = WindowedGame();
    engine::Runtime& rt = *game;
    if (!HasWindow(state, rt)) return;
    engine::DataError err;
    if (!rt.scenes->LoadBuildList(engine::Assets::DataPath("build.json"), err) || !rt.scenes->LoadNow(state.range(0))) {
        state.SkipWithError("cannot load the level");
        return;
    }
    rt.Advance(3);  // past the assembly
    for (auto _ : state) rt.renderer->Draw(rt.world);
}
BENCHMARK(BM_WindowLevelFrame)->Arg(16)->Unit(benchmark::kMillisecond);

// One picture filling the camera's whole view, the level's own backdrop.
void BM_WindowFullScreenPicture(benchmark::State& state) {
    auto game = WindowedGame();
    engine::Runtime& rt = *game;
    if (!HasWindow(state, rt)) return;
    nlohmann::json scene = {
        {"objects",
         {{{"name", "Camera"}, {"components", {{{"type", "Camera"}, {"viewSize", {20, 11.25}}}}}},
          {{"name", "Picture"}, {"components", {{{"type", "Sprite"}, {"image", "backdrop_2"}, {"size", {20, 11.25}}}}}}}}};
    engine::DataError err;
    rt.world.BeginBuild();
    auto roots = rt.scenes->Build(scene, "bench", err);
    rt.world.EndBuild(roots ? *roots : std::vector<engine::SceneObject*>{});
    if (!roots) {
        state.SkipWithError(err.text.c_str());
        return;
    }
    rt.renderer->Draw(rt.world);  // the picture's texture is loaded
    for (auto _ : state) rt.renderer->Draw(rt.world);
}
BENCHMARK(BM_WindowFullScreenPicture)->Unit(benchmark::kMillisecond);

}  // namespace
