// What the level displays cost: a frame of the busiest level (16) with the
// level frame (banner, time displays, tutorial texts) and the pause panel
// open, beside the same level built without them, in the same run. Headless
// (null renderer: layout only) and in a 1920x1080 window (drawn, text
// rasterised only when it changes); the window cases need a display
// (e.g. Xvfb) and are skipped without one. Case 2 (displays, no pause
// panel) shows what the panel itself adds.
//
// The pause panel sets the time scale to 0, which would stop the physics
// the plain level keeps doing; the case with displays sets it back to 1 so
// both frames simulate the same world and the difference is the displays.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "HeadlessGame.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "records/PanelController.h"

namespace {

constexpr int LEVEL = 16;

std::unique_ptr<engine::Runtime> Game(bool windowed) {
    if (!windowed) return HeadlessGame();
    engine::RuntimeOptions o;
    o.headless = false;
    o.memoryPrefs = true;
    o.seed = 1;
    o.window.width = 1920;
    o.window.height = 1080;
    o.dataDir = BLOCKFALL_DATA_DIR;
    o.assetDir = BLOCKFALL_ASSETS_DIR;
    auto rt = std::make_unique<engine::Runtime>(o);
    RegisterGame(*rt);
    return rt;
}

bool BuildLevel(engine::Runtime& rt, bool displays, std::string& error) {
    engine::DataError err;
    if (!rt.scenes->LoadBuildList(engine::Assets::DataPath("build.json"), err)) {
        error = err.text;
        return false;
    }
    auto read = rt.scenes->ReadScene(LEVEL, err);
    if (!read) {
        error = err.text;
        return false;
    }
    // A copy: the read document is shared with later loads.
    auto doc = std::make_shared<nlohmann::json>(*read);
    if (!displays) {
        auto& objects = (*doc)["objects"];
        for (auto it = objects.begin(); it != objects.end();) {
            const bool display = it->value("prefab", "") == "level_frame" || it->value("name", "") == "Texts";
            it = display ? objects.erase(it) : it + 1;
        }
    }
    rt.world.BeginBuild();
    auto roots = rt.scenes->Build(*doc, "Level 16", err);
    if (!roots) {
        rt.world.EndBuild({});
        error = err.text;
        return false;
    }
    rt.world.DestroyForLoad(*roots);
    rt.world.SetIdentity("Level 16", LEVEL);
    rt.world.EndBuild(*roots);
    return true;
}

void Frame(engine::Runtime& rt) {
    rt.input->BeginFrame();
    rt.Frame(1.0f / 60.0f);
}

void BM_Level16Frame(benchmark::State& state) {
    const bool displays = state.range(0) != 0;
    const bool windowed = state.range(1) != 0;
    if (windowed && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display for the window cases");
        return;
    }
    auto game = Game(windowed);
    engine::Runtime& rt = *game;
    engine::Log::ToStdout(false);
    std::string error;
    if (!BuildLevel(rt, displays, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 180; ++i) Frame(rt);  // past the assembly and the first texts
    if (state.range(0) == 1) {
        auto* panels = rt.world.FindObjectOfType<PanelController>();
        if (!panels) {
            state.SkipWithError("the level has no panel controller");
            return;
        }
        panels->ShowPausePanel();
        rt.time.timeScale = 1;
        for (int i = 0; i < 30; ++i) Frame(rt);  // the pop-in done
    }
    const uint64_t rasterised = rt.renderer->TextRasterisations();
    for (auto _ : state) Frame(rt);
    state.counters["objects"] = static_cast<double>(rt.world.ObjectCount());
    // Texts rasterised per frame while measuring: the running time changes
    // once a second, nothing else should.
    state.counters["texts_per_frame"] =
        static_cast<double>(rt.renderer->TextRasterisations() - rasterised) / static_cast<double>(state.iterations());
}
// displays: 0 none, 1 with the pause panel open, 2 without it; window: 0 headless, 1 a window
BENCHMARK(BM_Level16Frame)
    ->ArgNames({"displays", "window"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
