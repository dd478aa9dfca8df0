#include "levels/RunVerifier.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Game.h"
#include "common/TimeText.h"
#include "engine/core/Assets.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Replay.h"
#include "engine/interface/UiSystem.h"
#include "engine/net/Settings.h"
#include "engine/physics/PhysicsBuild.h"
#include "levels/LevelController.h"
#include "levels/RulesVersion.h"
#include "records/RunRecording.h"

std::string RunVerifier::Verdict::Line() const {
    if (verified) return "verified";
    // Tested before the refusal, since an internal error has no code. A refusal reads like
    // "refused: rules-changed: the run has no rules line".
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
    // Only a text that is a number to its end counts as an index: "12" gives 12, while "10_Ending"
    // stops at the underscore and is looked up as a name.
    if (r.ec == std::errc() && r.ptr == scene.data() + scene.size())
        return index >= 0 && index < scenes.SceneCount() ? index : -1;
    return scenes.IndexOf(scene);
}

// The numbers of a " at=X,Y" text, as a replay reads them.
bool PositionOf(const std::string& text, float& x, float& y) {
    const size_t comma = text.find(',');
    if (text.rfind(" at=", 0) != 0 || comma == std::string::npos) return false;
    const auto a = std::from_chars(text.data() + 4, text.data() + comma, x);
    const auto b = std::from_chars(text.data() + comma + 1, text.data() + text.size(), y);
    return a.ec == std::errc() && a.ptr == text.data() + comma && b.ec == std::errc() && b.ptr == text.data() + text.size();
}

// What reading a run once tells before it is played, without keeping its
// frames: a run costs the memory of one frame however long it is.
struct RunShape {
    size_t frames = 0;
    double seconds = 0;  // the frames' deltas summed: the run's real time
    bool positions = false;
    // The first frame (1-based) that no window plays, 0 for none, and its delta.
    size_t oddFrame = 0;
    float oddDelta = 0;
};

RunShape ShapeOf(engine::ReplayReader& reader) {
    RunShape shape;
    engine::Replay::Frame f;
    while (reader.Next(f)) {
        ++shape.frames;
        shape.seconds += f.deltaTime;
        shape.positions = shape.positions || f.hasPosition;
        // A window frame lasts more than nothing and at most the stall cap;
        // a headless one 1/60 s.
        if (!shape.oddFrame && !(f.deltaTime > 0 && f.deltaTime <= engine::Time::MAX_FRAME_DELTA)) {
            shape.oddFrame = shape.frames;
            shape.oddDelta = f.deltaTime;
        }
    }
    return shape;
}

// What no play of the game records, whatever its rules: "" when the run
// could be one. No run the game makes is refused, so RULES_VERSION stays.
std::string ImpossibleRun(const engine::Replay& run, const RunShape& shape) {
    if (shape.frames > RunRecording::MAX_FRAMES) return std::to_string(shape.frames) + " frames, more than a recording holds";
    if (shape.oddFrame) return "frame " + std::to_string(shape.oddFrame) + " lasts " + engine::FormatFloat(shape.oddDelta) + " s";
    if (static_cast<double>(shape.frames) > shape.seconds * RunVerifier::MAX_FRAME_RATE + RunVerifier::FRAME_RATE_SLACK)
        return std::to_string(shape.frames) + " frames in " + engine::FormatFloat(static_cast<float>(shape.seconds)) +
               " s, faster than any window plays";
    if (run.clock) {
        // Physics carries less than a step (a hair below 0 by the step's
        // tolerance); scaled time runs at most as fast as real time, and the
        // physics clock never ahead of the scaled one by more than a step.
        const engine::Replay::Clock& c = *run.clock;
        const bool finite = std::isfinite(c.time) && std::isfinite(c.unscaledTime) && std::isfinite(c.fixedTime) &&
                            std::isfinite(c.fixedRemainder);
        if (!finite || c.time < 0 || c.unscaledTime < 0 || c.fixedTime < 0 ||
            c.fixedRemainder < -2 * engine::Time::FIXED_STEP_TOLERANCE || c.fixedRemainder >= engine::Time::FIXED_DELTA_TIME ||
            c.time > c.unscaledTime || c.fixedTime > c.time + engine::Time::FIXED_DELTA_TIME)
            return "its clocks at the start are none the engine has";
    }
    return {};
}

// A run stamped by an engine build other than this one: "" when it is this
// build's, or has no stamp. A run without one comes from a game made before
// the stamp, on the Box2D the install script sets up (Debian 12's 2.4.1) and,
// on x86_64, with SSE2 floats and nothing fused (no FMA without -march): it
// plays as here, so it is judged as before. Should it not reproduce, its
// replay still refuses it (wrong-path, not-completed, wrong-time).
std::string OtherBuild(const engine::Replay& run) {
    if (run.physicsVersion.empty()) return {};
    if (run.physicsVersion != engine::PhysicsBuild::PhysicsVersion())
        return "the run was played on " + run.physicsVersion + ", this build has " + engine::PhysicsBuild::PhysicsVersion();
    if (run.floatMode != engine::PhysicsBuild::FloatMode())
        return "the run was played with floats " + run.floatMode + ", this build " + engine::PhysicsBuild::FloatMode();
    return {};
}

}  // namespace

RunVerifier::Verdict RunVerifier::Verify(Request request) {
    if (request.run.size() > MAX_RUN_BYTES) return Refuse("bad-run", "longer than 4 MiB");
    // Read once for its header and shape; played from the text again.
    engine::Replay run;
    RunShape shape;
    {
        engine::ReplayReader reader(request.run, "run");
        shape = ShapeOf(reader);
        if (!reader.Error().empty()) return Refuse("bad-run", reader.Error());
        run = reader.Header();
    }

    // Offline whatever the environment says: a check never talks to a server.
    engine::Settings::Replace(engine::Settings{});
    engine::RuntimeOptions options;
    options.headless = true;
    options.memoryPrefs = true;
    options.dataDir = request.dataDir;
    options.assetDir = request.assetDir;
    options.replayPath = "run";
    options.replayText = std::move(request.run);

    // The checks before the play, in the order of the codes.
    struct Outcome {
        engine::Ref<LevelController> controller;
        int controllerLoads = -1;
        bool completed = false, left = false, overTime = false;
        float levelTime = 0;
        int frames = 0;
        // The first frame whose position is not the replayed one (1-based), 0 for none.
        int wrongPathAt = 0;
        std::string wrongPath;
    } outcome;
    // A run that carries positions carries them wherever the game writes
    // one (every frame with a hero); runs without any (shipped solutions)
    // draw no ghost path, so there is nothing to check.
    const bool checkPath = shape.positions;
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
        if (checkPath) {
            // Compared as the game writes it: the level's own recording of
            // this replay took the hero's position where the game's does.
            // The numbers are those the ghost would read from each text.
            const engine::Replay::Frame& sent = *rt->ReplayFrame();
            const std::string played = outcome.controller ? outcome.controller->run.LastPositionText() : std::string();
            const std::string claimed = sent.hasPosition ? engine::Replay::PositionText(sent.x, sent.y) : std::string();
            float x = 0, y = 0;
            if (played != claimed || (sent.hasPosition && !(PositionOf(played, x, y) && x == sent.x && y == sent.y))) {
                outcome.wrongPathAt = outcome.frames;
                outcome.wrongPath = (claimed.empty() ? std::string("no position") : "at=" + claimed.substr(4)) + ", played " +
                                    (played.empty() ? std::string("none") : "at=" + played.substr(4));
                return true;
            }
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

    engine::Runtime runtime(std::move(options));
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

    if (const std::string other = OtherBuild(run); !other.empty()) return Refuse("other-build", other);

    if (const std::string impossible = ImpossibleRun(run, shape); !impossible.empty())
        return Refuse("impossible-run", impossible);

    runtime.input->SetInterfaceHolds(RulesOfRunHold(run.rules));
    runtime.app.inputBesideTouch = RulesOfInputBesideTouch(run.rules);
    runtime.ui->SetHeldIntoPanelWaits(RulesOfHeldIntoPanel(run.rules));
    if (!runtime.Start()) return {false, "", "the level cannot be played", true};
    runtime.Run();
    if (outcome.wrongPathAt)
        return Refuse("wrong-path", "frame " + std::to_string(outcome.wrongPathAt) + " has " + outcome.wrongPath);
    if (outcome.left)
        return Refuse("not-completed", "the level ended without a win after " + std::to_string(outcome.frames) +
                                           " frames (the hero or the goal died, or the run left the level)");
    if (outcome.overTime)
        return Refuse("not-completed",
                      "not won within " + engine::FormatFloat(static_cast<float>(request.maxSeconds)) + " game seconds");
    if (!outcome.completed)
        return Refuse("not-completed", "not won by the run's last frame (" + std::to_string(outcome.frames) + ")");
    const std::string played = common::TimeText::WireText(outcome.levelTime);
    if (played != request.time) return Refuse("wrong-time", "won in " + played);
    return {true, "", "", false};
}
