// A play is recorded as it happens: the run of a level reached in the
// middle of a session (its clocks, random generator and physics carry the
// session's history) still proves its own time when played back alone,
// and the personal best keeps its run, unless the level or rules changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/TimeText.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Replay.h"
#include "engine/net/Settings.h"
#include "engine/render/Renderer.h"
#include "levels/LevelController.h"
#include "levels/RulesVersion.h"
#include "levels/RunVerifier.h"
#include "records/Ghost.h"
#include "records/PlayerPrefsController.h"
#include "records/RunStore.h"
#include "support/AnsweringServer.h"
#include "support/BestTimeClient.h"
#include "support/ReadFile.h"
#include "support/TempDirectory.h"
#include "support/TestRuntime.h"

namespace fs = std::filesystem;

namespace {

std::string Solution(const std::string& name) {
    return ReadWholeFile(std::string(BLOCKFALL_DATA_DIR) + "/replays/" + name + ".replay");
}

// The frame lines of a replay (no header, no end line).
std::string FramesOf(const std::string& replay) {
    std::istringstream in(replay);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && (line[0] == '0' || line[0] == '1' || line.rfind("window ", 0) == 0)) out += line + "\n";
    return out;
}

struct Played {
    std::string run;
    float levelTime = 0;
};

struct GhostTrail {
    bool seen = false;
    engine::Color tint;
    int frames = 0, off = 0;  // frames compared, and those where the ghost was elsewhere
};

// Plays `text` and keeps the run of level `level` once it is won; a ghost
// found on the way is checked against `ghostRun` frame by frame.
Played PlayAndKeepRun(const std::string& text, int level, std::function<void()> before = {},
                      const engine::Replay* ghostRun = nullptr, GhostTrail* trail = nullptr) {
    Played played;
    engine::RuntimeOptions options;
    options.replayPath = "session";
    options.replayText = text;
    TestRuntime* test = nullptr;
    options.stopAfterFrame = [&] {
        if (test->scene().BuildIndex() != level) return false;
        auto* lc = test->scene().FindObjectOfType<LevelController>();
        if (Ghost* ghost = test->scene().FindObjectOfType<Ghost>(); ghost && trail && ghostRun && lc) {
            trail->seen = true;
            trail->tint = ghost->Owner().GetComponent<engine::Sprite>()->color;
            const size_t k = lc->framesSinceLoad;
            if (k >= 1 && k <= ghostRun->frames.size() && ghostRun->frames[k - 1].hasPosition) {
                ++trail->frames;
                const engine::Vec3 at = ghost->Owner().Position();
                if (at.x != ghostRun->frames[k - 1].x || at.y != ghostRun->frames[k - 1].y) ++trail->off;
            }
        }
        if (!lc || !lc->run.Complete()) return false;
        played.run = lc->run.Text();
        played.levelTime = lc->levelTime;
        return true;
    };
    TestRuntime t(options);
    test = &t;
    if (before) before();
    EXPECT_TRUE(t.runtime().Start());
    t.runtime().Run();
    return played;
}

RunVerifier::Verdict Verify(const Played& p, int level) {
    return RunVerifier::Verify({p.run, level, common::TimeText::WireText(p.levelTime), BLOCKFALL_DATA_DIR, BLOCKFALL_ASSETS_DIR});
}

}  // namespace

TEST(RunRecording, ARunFromTheMiddleOfASessionProvesItsTime) {
    // A recorded play up to the level's (re)load, then the level's own
    // solution: after the level before, after a death in the level itself,
    // with the window losing the focus (which pauses the game) for a moment,
    // and with pause held through the load and released in the first frame
    // (idle in the new scene: no pause opens, and the run starts with
    // nothing held).
    struct Case {
        const char* before;
        int level;
        int lostAt = -1, regainedAt = -1;  // frames of the level
        const char* runSays = "";
        bool cancelHeldAtLoad = false;  // released in the level's first frame: nothing happens
        const char* runLacks = nullptr;
    } cases[] = {{"4", 5},
                 {"11", 12},
                 {"11-spike", 11},
                 {"6-crushed", 6},
                 {"12-enemy", 12},
                 {"1-restart", 1},
                 {"4", 5, 335, 355, "\nfocus 0\n"},  // while the hero waits for the punched block
                 {"4", 5, -1, -1, "", true, "\nbefore "}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " after " + c.before + " lost focus at " + std::to_string(c.lostAt));
        std::string before = Solution(c.before);
        before.erase(before.rfind("end scene"));
        std::string level = FramesOf(Solution(std::to_string(c.level)));
        auto lineStart = [](const std::string& text, int frame) {
            size_t at = 0;
            for (int i = 0; i < frame; ++i) at = text.find('\n', at) + 1;
            return at;
        };
        if (c.regainedAt >= 0) level.insert(lineStart(level, c.regainedAt), "focus 1\n");
        if (c.lostAt >= 0) level.insert(lineStart(level, c.lostAt), "focus 0\n");
        if (c.cancelHeldAtLoad) {
            // Held over the load (the recording's last frames).
            size_t at = before.size();
            for (int i = 0; i < 200; ++i) {
                at = before.rfind("\n0.0", at - 1);
                before.insert(before.find(" m=", at), " b=Cancel");
            }
        }
        std::string session = before + level;
        const Played p = PlayAndKeepRun(session, c.level);
        ASSERT_FALSE(p.run.empty()) << "the level was won";
        EXPECT_NE(p.run.find(c.runSays), std::string::npos) << "the run keeps the focus";
        if (c.runLacks) {
            EXPECT_EQ(p.run.find(c.runLacks), std::string::npos) << p.run.substr(0, 200);
        }
        engine::Replay parsed;
        std::string error;
        ASSERT_TRUE(engine::Replay::Parse(p.run, "run", parsed, error)) << error;
        EXPECT_TRUE(parsed.clock.has_value()) << "the clocks of the load travel with the run";
        EXPECT_TRUE(parsed.frames.back().hasPosition) << "the hero's positions are recorded";
        const RunVerifier::Verdict v = Verify(p, c.level);
        EXPECT_TRUE(v.verified) << v.Line();
    }
}

TEST(RunRecording, ARunOfTheRulesBeforeInterfaceHoldsStillProvesItsTime) {
    // Level 1's solution, paused before its punch and resumed with pad A,
    // held on into the punch: under rules 1 A punched at once, since rules 2
    // the punch waits for A's release (here: never, the run is not won).
    std::string solution = Solution("1");
    const std::string frame = "0.016666668 h=0 v=0 ";
    std::string pause;
    for (int i = 0; i < 6; ++i) pause += frame + "b=Cancel m=0,0 p=0,0\n";
    for (int i = 0; i < 20; ++i) pause += frame + "m=0,0 p=0,0\n";
    for (int i = 0; i < 6; ++i) pause += frame + "b=Fire1,Submit m=0,0 p=0,0\n";
    size_t punch = solution.find("b=Fire1");
    ASSERT_NE(punch, std::string::npos);
    solution.insert(solution.rfind('\n', punch) + 1, pause);
    const Played old = PlayAndKeepRun(solution, 1, [] { engine::Input().SetInterfaceHolds(false); });
    ASSERT_FALSE(old.run.empty()) << "won with the punch of the resume";
    std::string asRecorded = old.run;
    const std::string stamp = "\nrules " + std::to_string(RULES_VERSION) + "\n";
    ASSERT_NE(asRecorded.find(stamp), std::string::npos);
    asRecorded.replace(asRecorded.find(stamp), stamp.size(), "\nrules 1\n");
    EXPECT_TRUE(Verify({asRecorded, old.levelTime}, 1).verified) << Verify({asRecorded, old.levelTime}, 1).Line();
    const RunVerifier::Verdict now = Verify(old, 1);
    EXPECT_FALSE(now.verified) << "the same frames under this build's rules do not punch";
    EXPECT_TRUE(PlayAndKeepRun(solution, 1).run.empty()) << "and played now, the level is not won";
}

TEST(RunRecording, TheBestRunsGhostFollowsItAndChangesNothing) {
    RunStore::ClearMemory();
    const std::string solution = Solution("5");
    const Played first = PlayAndKeepRun(solution, 5);
    ASSERT_FALSE(first.run.empty());
    engine::Replay best;
    std::string error;
    ASSERT_TRUE(engine::Replay::Parse(first.run, "run", best, error)) << error;
    RunStore::Save(5, first.run);

    GhostTrail withGhost, switchedOff;
    const Played ghosted = PlayAndKeepRun(solution, 5, {}, &best, &withGhost);
    const Played alone = PlayAndKeepRun(
        solution, 5, [] { PlayerPrefsController::SetToggleGhosts(0); }, &best, &switchedOff);

    EXPECT_TRUE(withGhost.seen);
    EXPECT_GT(withGhost.frames, 100);
    EXPECT_EQ(withGhost.off, 0) << "the ghost stands where the hero stood, frame by frame";
    EXPECT_FALSE(switchedOff.seen) << "the option switches ghosts off";
    // The same time, and the same hero in every frame, with or without a ghost.
    EXPECT_EQ(ghosted.levelTime, first.levelTime);
    EXPECT_EQ(alone.levelTime, first.levelTime);
    EXPECT_EQ(ghosted.run, first.run);
    EXPECT_EQ(alone.run, first.run);
    RunStore::ClearMemory();
}

TEST(RunStore, KeepsOnlyRunsOfThisLevelFileAndRules) {
    TempDirectory temp;
    const fs::path home = temp.Path();
    engine::RuntimeOptions options;
    options.homeDir = home.string();
    TestRuntime t(options);
    ASSERT_TRUE(t.LoadBuildList());
    std::string good = Solution("5");
    good.insert(good.find('\n', good.find("scene-hash")) + 1, "rules 1\n");
    const std::string hash = RunStore::SceneHash(5);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        bool loaded;
        std::string aside;  // the name it is moved to, "" when it stays
    } cases[] = {
        {"a run of this level and rules", good, true, ""},
        {"another version of the level", replaced(hash, "0123456789abcdef"), false, "5.run.stale-0123456789abcdef-r1"},
        {"other rules", replaced("rules 1", "rules 7"), false, "5.run.stale-" + hash + "-r7"},
        {"no rules line", replaced("rules 1\n", ""), false, "5.run.stale-" + hash + "-r0"},
        {"another level's run", replaced("scene 5", "scene 4"), false, "5.run.stale-" + hash + "-r1"},
        {"not a run", "blockfall-replay 1\nscene 5\nseed x\n", false, "5.run.corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home / "runs");
        RunStore::Save(5, c.text);
        ASSERT_EQ(RunStore::PathOf(5), (home / "runs" / "5.run").string());
        ASSERT_TRUE(fs::exists(home / "runs" / "5.run")) << "written to the per-user folder";
        engine::Log::Clear();
        EXPECT_EQ(RunStore::Load(5).has_value(), c.loaded);
        EXPECT_EQ(fs::exists(home / "runs" / "5.run"), c.loaded);
        if (!c.aside.empty()) {
            EXPECT_TRUE(fs::exists(home / "runs" / c.aside)) << "kept aside, not deleted";
            EXPECT_EQ(ReadWholeFile(home / "runs" / c.aside), c.text);
            const auto& lines = engine::Log::Lines();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find((home / "runs" / "5.run").string()) == 0; }),
                      1)
                << "one line names the file";
        }
    }
}

// The verified record's run comes from the server (once the find has
// reported the record) and its ghost is tinted as the record's.
TEST(RunRecording, TheRecordsGhostComesFromTheServer) {
    RunStore::ClearMemory();
    const std::string solution = Solution("5");
    const Played first = PlayAndKeepRun(solution, 5);
    engine::Replay record;
    std::string error;
    ASSERT_TRUE(engine::Replay::Parse(first.run, "run", record, error)) << error;
    struct Case {
        const char* what;
        std::string runReply;
        bool shown;
    } cases[] = {
        {"a verified run", first.run, true},
        {"a run of another version of the level",
         [&] {
             std::string other = first.run;
             const size_t at = other.find("scene-hash ") + 11;
             return other.replace(at, 16, "0123456789abcdef");
         }(),
         false},
        {"not a run", "garbage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnsweringServer server([&](const std::string& line) -> std::pair<int, std::string> {
            if (line.rfind("GET /run/5 ", 0) == 0) return {200, c.runReply};
            if (line.rfind("POST /zarvel/find_time.php", 0) == 0) return {200, "5,Ann,8.95"};
            return {404, "no run"};
        });
        UseBestTimeServer(server.Url(), "s");
        GhostTrail trail;
        const Played played = PlayAndKeepRun(solution, 5, {}, &record, &trail);
        engine::Settings::Replace({});
        EXPECT_EQ(trail.seen, c.shown);
        EXPECT_EQ(played.levelTime, first.levelTime);
        if (!c.shown) continue;
        EXPECT_EQ(trail.tint, Ghost::GLOBAL_TINT);
        EXPECT_GT(trail.frames, 100);
        EXPECT_EQ(trail.off, 0);
    }
}

// A ghost is drawn faint and tinted: it never reads as a second hero.
TEST(Ghost, IsFaintAndTinted) {
    for (const engine::Color& tint : {Ghost::PERSONAL_TINT, Ghost::GLOBAL_TINT}) {
        EXPECT_GE(tint.a, 0.35f);
        EXPECT_LE(tint.a, 0.45f);
        EXPECT_LE(std::min({tint.r, tint.g, tint.b}), 0.4f) << "one channel held well down: a clear tint";
    }
}
