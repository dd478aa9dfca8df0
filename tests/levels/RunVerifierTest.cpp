// blockfall-verify, run as the best-time server runs it: a shipped solution
// stamped with the rules is a run that proves its time; any change to the
// run, the claim or the level is refused with its code, and no input
// crashes it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "common/TimeText.h"
#include "engine/input/Replay.h"
#include "engine/physics/PhysicsBuild.h"
#include "levels/LevelController.h"
#include "levels/RulesVersion.h"
#include "levels/RunVerifier.h"
#include "records/RunRecording.h"
#include "support/ReadFile.h"
#include "support/RunBlockfall.h"
#include "support/TempDirectory.h"
#include "support/TestRuntime.h"

namespace fs = std::filesystem;

namespace {

// A shipped solution as a run: the rules line after its scene-hash.
std::string SolutionRun(int level) {
    std::string text = ReadWholeFile(std::string(BLOCKFALL_DATA_DIR) + "/replays/" + std::to_string(level) + ".replay");
    const size_t hash = text.find("\nscene-hash ");
    const size_t after = text.find('\n', hash + 1);
    return text.insert(after + 1, "rules " + std::to_string(RULES_VERSION) + "\n");
}

// The finish time the game itself reports for the shipped solution.
std::string SolutionTime(int level) {
    RunResult r = RunBlockfall("--replay " + std::string(BLOCKFALL_DATA_DIR) + "/replays/" + std::to_string(level) + ".replay");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("Level time: ([0-9.eE+-]+)"))) << r.out;
    return m.size() > 1 ? common::TimeText::WireText(std::stof(m[1].str())) : std::string();
}

RunResult Verify(const std::string& run, const std::string& args) {
    const fs::path input = fs::temp_directory_path() / ("verify-run-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(input, std::ios::binary) << run;
    RunResult r;
    FILE* p = popen((std::string(BLOCKFALL_VERIFY_BINARY) + " " + args + " < " + input.string()).c_str(), "r");
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    fs::remove(input);
    return r;
}

// Replaces the first match of `from` in `text` after the `skip`-th frame line.
std::string ChangeFrame(std::string text, size_t skip, const std::string& from, const std::string& to) {
    size_t at = text.find("\n0.0");
    for (size_t i = 0; i < skip && at != std::string::npos; ++i) at = text.find("\n0.0", at + 1);
    at = text.find(from, at);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

TEST(RunVerifier, ProvesTheShippedSolutionAndRefusesEveryChange) {
    const int level = 5;
    const std::string run = SolutionRun(level);
    const std::string time = SolutionTime(level);
    ASSERT_FALSE(time.empty());
    const std::string oneFrameLess = common::TimeText::WireText(std::stof(time) - 1.0f / 60.0f);
    const std::string claim = "--level " + std::to_string(level) + " --time ";

    std::string withoutRules = run;
    withoutRules.erase(withoutRules.find("rules "),
                       withoutRules.find('\n', withoutRules.find("rules ")) + 1 - withoutRules.find("rules "));
    std::string otherRules = run;
    otherRules.replace(otherRules.find("rules "), 6 + std::to_string(RULES_VERSION).size(),
                       "rules " + std::to_string(RULES_VERSION + 1));
    std::string firstHalf = run.substr(0, run.find("\n0.0", run.size() / 2) + 1);
    std::string withPositions = run;
    for (size_t at = withPositions.find("p=0,0\n"); at != std::string::npos; at = withPositions.find("p=0,0\n", at))
        at = withPositions.replace(at, 6, "p=0,0 at=1.250,-3.000\n").find("\n", at) + 1;
    // Played on one frame as long as a window's longest: a real frame, so
    // it plays (to another time).
    const std::string longFrame = ChangeFrame(run, 10, "0.016666668 ", "0.1 ");
    ASSERT_NE(longFrame, run);

    struct Case {
        const char* name;
        std::string run, args;
        int status;
        std::string line;  // the start of the one line printed
    };
    const Case cases[] = {
        {"the solution", run, claim + time, 0, "verified"},
        {"with hero positions the hero never took", withPositions, claim + time, 1, "refused: wrong-path"},
        {"with a frame of a window's longest", longFrame, claim + time, 1, "refused: wrong-time"},
        {"one frame faster than played", run, claim + oneFrameLess, 1, "refused: wrong-time"},
        {"claimed for another level", run, "--level 4 --time " + time, 1, "refused: wrong-level"},
        {"a level that does not exist", run, "--level 999 --time " + time, 1, "refused: wrong-level"},
        {"without its rules line", withoutRules, claim + time, 1, "refused: rules-changed"},
        {"of other rules", otherRules, claim + time, 1, "refused: rules-changed"},
        {"cut in half", firstHalf, claim + time, 1, "refused: not-completed"},
        {"limited to fewer game seconds than it needs", run, claim + time + " --max-seconds 2", 1, "refused: not-completed"},
        {"garbage", "garbage\n\x01\x02\xff", claim + time, 1, "refused: bad-run"},
        {"empty", "", claim + time, 1, "refused: bad-run"},
        {"a frame that is not one", ChangeFrame(run, 10, "h=1", "h=x"), claim + time, 1, "refused: bad-run"},
        {"no claim", run, "--level 5", 2, "error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = Verify(c.run, c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_EQ(r.out.rfind(c.line, 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "exactly one line: " << r.out;
    }
}

TEST(RunVerifier, OneChangedInputDoesNotProveTheTime) {
    const int level = 5;
    const std::string time = SolutionTime(level);
    // Movement on the grid absorbs a single frame of other walking, so the
    // changed input is one that must show: a tap of pause a third into the
    // run, which freezes the level for the rest of it.
    const std::string run = SolutionRun(level);
    const size_t frames = std::count(run.begin(), run.end(), '\n');
    const std::string changed = ChangeFrame(run, frames / 3, " m=", " b=Cancel m=");
    ASSERT_NE(changed, run);
    RunResult r = Verify(changed, "--level 5 --time " + time);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.rfind("refused: not-completed", 0), 0u) << r.out;
}

TEST(RunVerifier, RefusesARunOfAChangedLevelFile) {
    // A copy of the data with level 5 changed by one cell.
    TempDirectory temp;
    const fs::path data = fs::path(temp.Path()) / "data";
    fs::copy(BLOCKFALL_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path levelFile = data / "levels" / "05.level";
    std::string text = ReadWholeFile(levelFile);
    text += "\n";
    std::ofstream(levelFile, std::ios::binary | std::ios::trunc) << text;

    const std::string time = SolutionTime(5);
    RunResult changed = Verify(SolutionRun(5), "--level 5 --time " + time + " --data " + data.string());
    EXPECT_EQ(changed.status, 1) << changed.out;
    EXPECT_EQ(changed.out.rfind("refused: level-changed", 0), 0u) << changed.out;
    // The copy itself is sound: the unchanged level still proves its run there.
    RunResult other = Verify(SolutionRun(4), "--level 4 --time " + SolutionTime(4) + " --data " + data.string());
    EXPECT_EQ(other.status, 0) << other.out;
}

namespace {

struct Recorded {
    std::string run, time;
};

// Level 5 played from the start as the game records it: positions on
// every frame, the clocks of a level loaded first (no clock line).
Recorded RecordedRun() {
    Recorded recorded;
    engine::RuntimeOptions options;
    options.replayPath = "session";
    options.replayText = ReadWholeFile(std::string(BLOCKFALL_DATA_DIR) + "/replays/5.replay");
    TestRuntime* test = nullptr;
    options.stopAfterFrame = [&] {
        auto* lc = test->scene().FindObjectOfType<LevelController>();
        if (!lc || !lc->run.Complete()) return false;
        recorded.run = lc->run.Text();
        recorded.time = common::TimeText::WireText(lc->levelTime);
        return true;
    };
    TestRuntime t(options);
    test = &t;
    EXPECT_TRUE(t.runtime().Start());
    t.runtime().Run();
    return recorded;
}

// The start of the `index`-th (0-based) frame line of a recorded run.
size_t FrameStart(const std::string& run, size_t index) {
    size_t at = run.find("\n0.0") + 1;
    for (size_t i = 0; i < index; ++i) at = run.find("\n0.0", at) + 1;
    return at;
}

// The run with the `index`-th frame's line changed by `change`.
std::string WithFrame(std::string run, size_t index, const std::function<std::string(std::string)>& change) {
    const size_t start = FrameStart(run, index), end = run.find('\n', start);
    return run.replace(start, end - start, change(run.substr(start, end - start)));
}

std::string WithDelta(const std::string& run, size_t index, const std::string& delta) {
    return WithFrame(run, index, [&](std::string line) { return line.replace(0, line.find(' '), delta); });
}

std::string WithoutPosition(const std::string& line) { return line.substr(0, line.rfind(" at=")); }

// A clock line after the rules line.
std::string WithClock(std::string run, const std::string& clock) {
    const size_t rules = run.find("\nrules ");
    return run.insert(run.find('\n', rules + 1) + 1, "clock " + clock + "\n");
}

}  // namespace

// The ghost drawn from a verified run is the path it played, and its
// frames and start are ones the game makes: any other is refused with its
// own code before (impossible-run) or while (wrong-path) it plays.
TEST(RunVerifier, RefusesARunWhosePathOrFramesNoPlayMakes) {
    const Recorded recorded = RecordedRun();
    const std::string& run = recorded.run;
    ASSERT_FALSE(run.empty());
    ASSERT_EQ(run.find("\nclock "), std::string::npos);
    engine::Replay parsed;
    std::string error;
    ASSERT_TRUE(engine::Replay::Parse(run, "run", parsed, error)) << error;
    const size_t frames = parsed.frames.size();
    // The hero appears a few frames into the level (after its start
    // animation); from then on every frame has its position.
    const auto firstPosition =
        std::find_if(parsed.frames.begin(), parsed.frames.end(), [](const auto& f) { return f.hasPosition; });
    ASSERT_NE(firstPosition, parsed.frames.begin());
    ASSERT_TRUE(std::all_of(firstPosition, parsed.frames.end(), [](const auto& f) { return f.hasPosition; }));
    const size_t middle = frames / 2;

    // The hero a unit to the right of where it is in one frame: a path
    // through a wall looks the same to the check.
    const std::string forged = WithFrame(run, middle, [](std::string line) {
        const size_t at = line.rfind(" at=") + 4;
        const size_t comma = line.find(',', at);
        char moved[32];
        std::snprintf(moved, sizeof moved, "%.3f", std::stof(line.substr(at, comma - at)) + 1);
        return line.replace(at, comma - at, moved);
    });
    std::string stopped = run;
    for (size_t i = middle; i < frames; ++i) stopped = WithFrame(stopped, i, WithoutPosition);
    std::string tooMany = run.substr(0, run.rfind("\nend ") + 1);
    for (size_t i = 0; i <= RunRecording::MAX_FRAMES; ++i) tooMany += "0.016666668\n";
    // A run text of up to 4 MiB filled with frames of nothing: millions of
    // frames, told from their shape before any is played.
    const std::string head = run.substr(0, FrameStart(run, 0));
    std::string flood = head;
    while (flood.size() + 2 <= RunVerifier::MAX_RUN_BYTES) flood += "0\n";
    // Frames of 2^-16 s (exact in text and float): at MAX_FRAME_RATE their
    // time holds 86 frames beyond the slack of 60, so 86 such frames still
    // play (and win nothing), a few more do not.
    auto fastFrames = [&](int count) {
        std::string fast = head;
        for (int i = 0; i < count; ++i) fast += "0.0000152587890625\n";
        return fast;
    };
    static_assert(RunVerifier::MAX_FRAME_RATE == 20000 && RunVerifier::FRAME_RATE_SLACK == 60,
                  "the fast frames below are counted for these");

    struct Case {
        const char* name;
        std::string run, code;  // "" for verified
    };
    const Case cases[] = {
        {"as recorded", run, ""},
        {"with its start clocks written out", WithClock(run, "0 0 0 0"), ""},
        {"a position moved", forged, "wrong-path"},
        {"a position rounded otherwise", WithFrame(run, middle, [](std::string line) { return line + "1"; }), "wrong-path"},
        {"a position left out", WithFrame(run, middle, WithoutPosition), "wrong-path"},
        {"a position before the hero is there", WithFrame(run, 0, [](std::string line) { return line + " at=0.000,0.000"; }),
         "wrong-path"},
        {"positions that stop before the end", stopped, "wrong-path"},
        {"a frame of no time", WithDelta(run, 3, "0"), "impossible-run"},
        {"a frame of half a second", WithDelta(run, middle, "0.5"), "impossible-run"},
        {"a frame just over a window's longest", WithDelta(run, middle, "0.10000001"), "impossible-run"},
        {"a last frame of a whole second", WithDelta(run, frames - 1, "1"), "impossible-run"},
        {"more frames than a recording holds", tooMany, "impossible-run"},
        {"4 MiB of frames of no time", flood, "impossible-run"},
        {"as many fast frames as their time holds", fastFrames(86), "not-completed"},
        {"a few fast frames more than their time holds", fastFrames(90), "impossible-run"},
        {"a physics remainder of a whole step", WithClock(run, "0 0 0 0.02"), "impossible-run"},
        {"a negative physics remainder", WithClock(run, "0 0 0 -0.01"), "impossible-run"},
        {"scaled time ahead of real time", WithClock(run, "5 1 0 0"), "impossible-run"},
        {"physics ahead of scaled time", WithClock(run, "1 1 3 0"), "impossible-run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.run, c.code.empty() ? std::string() : run) << "the case changes the run";
        const RunVerifier::Verdict v = RunVerifier::Verify({c.run, 5, recorded.time, BLOCKFALL_DATA_DIR, BLOCKFALL_ASSETS_DIR});
        EXPECT_EQ(v.verified, c.code.empty()) << v.Line();
        EXPECT_EQ(v.code, c.code) << v.Line();
    }
}

// Every shipped solution is a run of its level: what it plays is what the
// verifier proves, for each level found in data/replays/.
TEST(RunVerifier, EveryShippedSolutionIsARunOfItsLevel) {
    for (int level = 1; fs::exists(std::string(BLOCKFALL_DATA_DIR) + "/replays/" + std::to_string(level) + ".replay"); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        RunVerifier::Request request{SolutionRun(level), level, "0", BLOCKFALL_DATA_DIR, BLOCKFALL_ASSETS_DIR};
        // The refusal of a claim of 0 s names the time it played.
        const RunVerifier::Verdict played = RunVerifier::Verify(request);
        ASSERT_EQ(played.code, "wrong-time") << played.Line();
        request.time = played.detail.substr(played.detail.rfind(' ') + 1);
        const RunVerifier::Verdict proven = RunVerifier::Verify(request);
        EXPECT_TRUE(proven.verified) << proven.Line();
    }
}

// A run carries the engine build it was played on; a verifier of another
// physics library or float model refuses it with its own code rather than
// judge it by physics it was not played with. A run from before the stamp
// (no engine line) is judged as before.
TEST(RunVerifier, RefusesARunOfAnotherEngineBuild) {
    const Recorded recorded = RecordedRun();
    const std::string stamp = engine::Replay::EngineLine();
    const size_t at = recorded.run.find("\n" + stamp);
    ASSERT_NE(at, std::string::npos) << "the run names this build:\n" << recorded.run.substr(0, 200);
    auto stamped = [&](const std::string& line) { return std::string(recorded.run).replace(at + 1, stamp.size(), line); };
    const std::string physics = engine::PhysicsBuild::PhysicsVersion(), floats = engine::PhysicsBuild::FloatMode();
    EXPECT_EQ(stamp, "engine " + physics + " " + floats + "\n");

    struct Case {
        const char* name;
        std::string run, code, detail;  // code "" for verified; detail: a part of it
    };
    const Case cases[] = {
        {"this build's", recorded.run, "", ""},
        {"without the stamp", stamped(""), "", ""},
        {"of another physics version", stamped("engine box2d-2.4.0 " + floats + "\n"), "other-build", "box2d-2.4.0"},
        {"of another architecture", stamped("engine " + physics + " aarch64,fp-contract=off\n"), "other-build",
         "floats aarch64,fp-contract=off"},
        {"with fused multiply-adds", stamped("engine " + physics + " x86_64-sse2,fp-contract=default\n"), "other-build",
         "fp-contract=default"},
        {"with fast-math", stamped("engine " + physics + " " + floats + ",fast-math\n"), "other-build", ",fast-math"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunVerifier::Verdict v = RunVerifier::Verify({c.run, 5, recorded.time, BLOCKFALL_DATA_DIR, BLOCKFALL_ASSETS_DIR});
        EXPECT_EQ(v.verified, c.code.empty()) << v.Line();
        EXPECT_EQ(v.code, c.code) << v.Line();
        EXPECT_NE(v.detail.find(c.detail), std::string::npos) << v.Line();
    }
}
