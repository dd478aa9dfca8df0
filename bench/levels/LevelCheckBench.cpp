// Wall time of the whole level check (`blockfall --check`): every shipped
// solution and every hold-right run, spread over all cores as child
// processes. The target is under 10 s; the core count is reported with it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

void BM_LevelCheck(benchmark::State& state) {
    const std::string cmd = std::string(BLOCKFALL_BINARY) + " --assets " + BLOCKFALL_ASSETS_DIR + " --check >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("a level failed the check");
            return;
        }
    }
    state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_LevelCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
