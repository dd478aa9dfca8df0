// What a preference save costs the frame that made the change: the level
// end stores the best time and the highest level, then the next frame draws.
// "AtOnce" is the write, flush and rename on the calling thread (what every
// frame did before saves moved off it, and what quitting still does);
// "InBackground" is the copy handed to the store's writer thread.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Prefs.h"

namespace {

// A store with the keys a player has after sixteen levels, in a fresh folder
// of the temp file system (or BLOCKFALL_BENCH_DIR, to measure a real disk).
struct Store {
    std::filesystem::path dir;
    engine::PreferenceStore prefs;
    Store() {
        const char* base = std::getenv("BLOCKFALL_BENCH_DIR");
        std::string pattern =
            ((base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) / "prefs-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data()) ? pattern : std::string();
        prefs.Open((dir / "prefs.json").string());
        prefs.SetString("PlayerName", "Ann Lee");
        for (int level = 1; level <= 16; ++level) prefs.SetFloat("PersonalBest_" + std::to_string(level), 10.0f + level);
        for (const char* toggle : {"MusicToggle", "SFXToggle", "HighlightToggle"}) prefs.SetInt(toggle, 1);
        prefs.Save();
    }
    ~Store() {
        prefs.Save();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_PrefsSaveAtOnce(benchmark::State& state) {
    Store store;
    int level = 0;
    for (auto _ : state) {
        store.prefs.SetInt("MaxLevel", ++level);
        store.prefs.Save();
    }
}
BENCHMARK(BM_PrefsSaveAtOnce)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PrefsSaveInBackground(benchmark::State& state) {
    Store store;
    int level = 0;
    for (auto _ : state) {
        store.prefs.SetInt("MaxLevel", ++level);
        store.prefs.SaveInBackground();
    }
}
BENCHMARK(BM_PrefsSaveInBackground)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
