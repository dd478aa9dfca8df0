// A play is recorded as it happens: the run of a level reached in the
// middle of a session (its clocks, random generator and physics carry the
// session's history) still proves its own time when played back alone,
// and the personal best keeps its run, unless the level or rules changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Replay.h"
#include "levels/LevelController.h"
#include "levels/RunVerifier.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/RunStore.h"
#include "support/TestRuntime.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Solution(int level) {
    return ReadFile(std::string(BLOCKFALL_DATA_DIR) + "/replays/" + std::to_string(level) + ".replay");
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

// Plays `text` and keeps the run of level `level` once it is won.
Played PlayAndKeepRun(const std::string& text, int level) {
    Played played;
    engine::RuntimeOptions options;
    options.replayPath = "session";
    options.replayText = text;
    TestRuntime* test = nullptr;
    options.stopAfterFrame = [&] {
        if (test->scene().BuildIndex() != level) return false;
        auto* lc = test->scene().FindObjectOfType<LevelController>();
        if (!lc || !lc->run.Complete()) return false;
        played.run = lc->run.Text();
        played.levelTime = lc->levelTime;
        return true;
    };
    TestRuntime t(options);
    test = &t;
    EXPECT_TRUE(t.runtime().Start());
    t.runtime().Run();
    return played;
}

RunVerifier::Verdict Verify(const Played& p, int level) {
    return RunVerifier::Verify(
        {p.run, level, GlobalBestTimeConnector::TimeText(p.levelTime), BLOCKFALL_DATA_DIR, BLOCKFALL_ASSETS_DIR});
}

}  // namespace

TEST(RunRecording, ARunFromTheMiddleOfASessionProvesItsTime) {
    // The solution of the level before, into the next level's load, then the
    // next level's own solution.
    struct Case {
        int before, level;
    } cases[] = {{4, 5}, {11, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " after " + std::to_string(c.before));
        std::string session = Solution(c.before);
        session.erase(session.rfind("end scene"));
        session += FramesOf(Solution(c.level));
        const Played p = PlayAndKeepRun(session, c.level);
        ASSERT_FALSE(p.run.empty()) << "the level was won";
        engine::Replay parsed;
        std::string error;
        ASSERT_TRUE(engine::Replay::Parse(p.run, "run", parsed, error)) << error;
        EXPECT_TRUE(parsed.clock.has_value()) << "the clocks of the load travel with the run";
        EXPECT_TRUE(parsed.frames.back().hasPosition) << "the hero's positions are recorded";
        const RunVerifier::Verdict v = Verify(p, c.level);
        EXPECT_TRUE(v.verified) << v.Line();
    }
}
