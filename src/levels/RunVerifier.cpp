#include "levels/RunVerifier.h"

#include <charconv>

#include "Game.h"
#include "engine/core/Assets.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Text.h"
#include "engine/input/Input.h"
#include "engine/input/Replay.h"
#include "engine/net/Settings.h"
#include "levels/LevelController.h"
#include "levels/RulesVersion.h"
#include "records/GlobalBestTimeConnector.h"

std::string RunVerifier::Verdict::Line() const {
    if (verified) return "verified";
    if (internalError) return "error: " + detail;
    return "refused: " + code + (detail.empty() ? std::string() : ": " + detail);
}

namespace {

RunVerifier::Verdict Refuse(const std::string& code, const std::string& detail) { return {false, code, detail, false}; }

// The run's first scene as a build index (its "scene" line names an index
// or a scene name); -1 when the build list has no such scene.
int SceneIndex(const engine::SceneManager& scenes, const std::string& scene) {
    int index = -1;
    auto r = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (r.ec == std::errc() && r.ptr == scene.data() + scene.size())
        return index >= 0 && index < scenes.SceneCount() ? index : -1;
    return scenes.IndexOf(scene);
}

}  // namespace

RunVerifier::Verdict RunVerifier::Verify(const Request& request) {
    if (request.run.size() > MAX_RUN_BYTES) return Refuse("bad-run", "longer than 4 MiB");
    engine::Replay run;
    std::string error;
    if (!engine::Replay::Parse(request.run, "run", run, error)) return Refuse("bad-run", error);

    // Offline whatever the environment says: a check never talks to a server.
    engine::Settings::Replace(engine::Settings{});
    engine::RuntimeOptions options;
    options.headless = true;
    options.memoryPrefs = true;
    options.dataDir = request.dataDir;
    options.assetDir = request.assetDir;
    options.replayPath = "run";
    options.replayText = request.run;

    // The checks before the play, in the order of the codes.
    struct Outcome {
        engine::Ref<LevelController> controller;
        int controllerLoads = -1;
        bool completed = false, left = false, overTime = false;
        float levelTime = 0;
        int frames = 0;
    } outcome;
    const double startTime = run.clock ? run.clock->unscaledTime : 0;
    engine::Runtime* rt = nullptr;
    options.stopAfterFrame = [&] {
        ++outcome.frames;
        engine::SceneManager& scenes = *rt->scenes;
        if (scenes.LoadCount() != 1 || rt->world.BuildIndex() != request.level) {
            outcome.left = true;
            return true;
        }
        if (outcome.controllerLoads != scenes.LoadCount()) {
            outcome.controller = rt->world.FindObjectOfType<LevelController>();
            outcome.controllerLoads = scenes.LoadCount();
        }
        if (outcome.controller && outcome.controller->levelCompleted) {
            outcome.completed = true;
            outcome.levelTime = outcome.controller->levelTime;
            return true;
        }
        if (rt->time.unscaledTime - startTime > request.maxSeconds) {
            outcome.overTime = true;
            return true;
        }
        return false;
    };

    engine::Runtime runtime(options);
    rt = &runtime;
    // Exactly one line goes to stdout: the verdict. The log stays quiet.
    engine::Log::ToStdout(false);
    engine::Log::ToStderr(false);
    RegisterGame(runtime);

    engine::DataError listError;
    if (!runtime.scenes->LoadBuildList(engine::Assets::DataPath("build.json"), listError))
        return {false, "", listError.text, true};
    const engine::SceneManager& scenes = *runtime.scenes;
    if (request.level < 1 || request.level >= scenes.SceneCount())
        return Refuse("wrong-level", "this build has no level " + std::to_string(request.level));
    const int first = SceneIndex(scenes, run.scene);
    if (first != request.level)
        return Refuse("wrong-level", "the run plays scene \"" + engine::LogExcerpt(run.scene) + "\", not level " +
                                         std::to_string(request.level));
    std::string levelText;
    if (!engine::ReadTextFile(engine::Assets::DataPath(scenes.FileOf(first)), levelText))
        return {false, "", "cannot read " + scenes.FileOf(first), true};
    const std::string hash = engine::Replay::ContentHash(levelText);
    if (run.sceneHash != hash)
        return Refuse("level-changed",
                      run.sceneHash.empty() ? "the run has no scene-hash" : "the run was made on another version of the level");
    if (run.rules < OLDEST_RULES_VERSION || run.rules > RULES_VERSION)
        return Refuse("rules-changed", run.rules < 0 ? "the run has no rules line"
                                                     : "the run has rules " + std::to_string(run.rules) + ", this build " +
                                                           std::to_string(RULES_VERSION));

    runtime.input->SetInterfaceHolds(RulesOfRunHold(run.rules));
    runtime.app.inputBesideTouch = RulesOfInputBesideTouch(run.rules);
    if (!runtime.Start()) return {false, "", "the level cannot be played", true};
    runtime.Run();
    if (outcome.left)
        return Refuse("not-completed", "the level ended without a win after " + std::to_string(outcome.frames) +
                                           " frames (the hero or the goal died, or the run left the level)");
    if (outcome.overTime)
        return Refuse("not-completed",
                      "not won within " + engine::FormatFloat(static_cast<float>(request.maxSeconds)) + " game seconds");
    if (!outcome.completed)
        return Refuse("not-completed", "not won by the run's last frame (" + std::to_string(outcome.frames) + ")");
    const std::string played = GlobalBestTimeConnector::TimeText(outcome.levelTime);
    if (played != request.time) return Refuse("wrong-time", "won in " + played);
    return {true, "", "", false};
}
