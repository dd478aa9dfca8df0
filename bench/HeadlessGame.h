#pragma once
// A headless engine with the game registered and the shipped data, for
// benchmarks (no window, no audio device, memory-only preferences).
#include <memory>

#include "Game.h"
#include "engine/core/Runtime.h"

inline std::unique_ptr<engine::Runtime> HeadlessGame() {
    engine::RuntimeOptions o;
    o.headless = true;
    o.memoryPrefs = true;
    o.dataDir = BLOCKFALL_DATA_DIR;
    o.assetDir = BLOCKFALL_ASSETS_DIR;
    auto rt = std::make_unique<engine::Runtime>(o);
    RegisterGame(*rt);
    return rt;
}
