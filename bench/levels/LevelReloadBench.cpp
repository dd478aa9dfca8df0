// Cost of reloading a shipped level the way a restart or a death does: the
// scene switch (old scene torn down, new one built and woken) plus the
// first frame of the new scene.
#include <benchmark/benchmark.h>

#include "HeadlessGame.h"
#include "engine/input/Input.h"
#include "levels/LevelCases.h"

namespace {

void BM_LevelReload(benchmark::State& state) {
    auto game = HeadlessGame();
    engine::Runtime& rt = *game;
    if (!StartLevel(rt, state)) return;
    const int level = static_cast<int>(state.range(0));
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
const bool registered = RegisterPerLevel("BM_LevelReload", BM_LevelReload, benchmark::kMicrosecond);

}  // namespace
