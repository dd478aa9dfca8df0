/*
 * Wraps one engine runtime for a test, with the game registered on it, and drives it frame by
 * frame. Scenes come either from the build list or from a JSON document built straight into the
 * world. Failures are logged and returned as false.
 */
#include "support/TestRuntime.h"

#include "Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Layers.h"

namespace {
engine::RuntimeOptions Headless(engine::RuntimeOptions o) {
    o.headless = true;
    o.memoryPrefs = true;
    // Only empty folders are filled in, so a test can point at its own data.
    if (o.dataDir.empty()) o.dataDir = BLOCKFALL_DATA_DIR;
    if (o.assetDir.empty()) o.assetDir = BLOCKFALL_ASSETS_DIR;
    return o;
}
}  // namespace

TestRuntime::TestRuntime(engine::RuntimeOptions options) {
    engine::Layers::Reset();
    rt = std::make_unique<engine::Runtime>(Headless(std::move(options)));
    RegisterGame(*rt);
    // Comes last, so messages logged during setup don't reach the test.
    engine::Log::Clear();
}

TestRuntime::~TestRuntime() = default;

bool TestRuntime::LoadBuildList() {
    engine::DataError err;
    if (rt->scenes->LoadBuildList(engine::Assets::DataPath("build.json"), err)) return true;
    engine::Log::Error(err.text);
    return false;
}

bool TestRuntime::BuildScene(const nlohmann::json& doc, const std::string& name, int buildIndex) {
    engine::DataError err;
    rt->world.BeginBuild();
    auto roots = rt->scenes->Build(doc, name, err);
    if (!roots) {
        // BeginBuild must be closed here too. The earlier scene stays, because DestroyForLoad runs
        // only after a successful build.
        rt->world.EndBuild({});
        engine::Log::Error(err.text);
        return false;
    }
    rt->world.DestroyForLoad(*roots);
    rt->world.SetIdentity(name, buildIndex);
    rt->world.EndBuild(*roots);
    return true;
}

void TestRuntime::Frames(int count) { Frames(count, engine::InputFrame{}); }

void TestRuntime::Frames(int count, const engine::InputFrame& input) {
    for (int i = 0; i < count; ++i) {
        rt->input->BeginFrame();
        rt->input->Inject(input);
        rt->Frame(rt->Options().frameStep);
    }
}
