// A run recorded by one compiler's build proves the same time through the
// other's verifier (the gcc build and the clang build with sanitizers that
// scripts/test.sh makes side by side), and both builds record the same run
// from the same input: the best-time server's verifier may be built
// otherwise than the game that played the run. The other build's folder
// comes from BLOCKFALL_OTHER_BUILD; without it the test is skipped.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "common/TimeText.h"
#include "support/ReadFile.h"
#include "support/RunBlockfall.h"
#include "support/TempDirectory.h"

namespace fs = std::filesystem;

namespace {

struct Build {
    std::string name, game, verifier;
};

// This build and the other one, or only this one when the other is absent.
std::vector<Build> Builds() {
    std::vector<Build> builds{{"this build", BLOCKFALL_BINARY, BLOCKFALL_VERIFY_BINARY}};
    const char* other = std::getenv("BLOCKFALL_OTHER_BUILD");
    if (other && *other && fs::exists(fs::path(other) / "blockfall") && fs::exists(fs::path(other) / "blockfall-verify"))
        builds.push_back({std::string("the build in ") + other, (fs::path(other) / "blockfall").string(),
                          (fs::path(other) / "blockfall-verify").string()});
    return builds;
}

RunResult Command(const std::string& command) {
    RunResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

struct Session {
    const char* name;
    int level;
    std::vector<const char*> scripts;  // in data/replays/, played one after the other
    const char* flags;
};

void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

// The run the game keeps after playing `session` with `build`, and its
// finish time as the game sends it.
struct Recorded {
    std::string run, time, log;
};

Recorded Record(const Build& build, const Session& session, const TempDirectory& temp) {
    const std::string home = temp.File(std::to_string(std::hash<std::string>{}(build.game)));
    fs::create_directories(home);
    std::string script;
    for (const char* part : session.scripts) script += ReadWholeFile(std::string(BLOCKFALL_DATA_DIR) + "/replays/" + part) + "\n";
    std::ofstream(home + "/session.script", std::ios::binary) << script;
    const RunResult played =
        Command("timeout 300 " + build.game + " --headless --home " + home + " --data " + BLOCKFALL_DATA_DIR + " --scene " +
                std::to_string(session.level) + " --input-script " + home + "/session.script " + session.flags + " 2>&1");
    Recorded recorded{ReadWholeFile(home + "/runs/" + std::to_string(session.level) + ".run"), "", played.out};
    std::smatch m;
    if (played.status == 0 && std::regex_search(played.out, m, std::regex("Level time: ([0-9.eE+-]+)")))
        recorded.time = common::TimeText::WireText(std::stof(m[1].str()));
    return recorded;
}

RunResult Verify(const Build& build, const std::string& run, int level, const std::string& time, const TempDirectory& temp) {
    const std::string input = temp.File("verify-input.run");
    std::ofstream(input, std::ios::binary | std::ios::trunc) << run;
    return Command(build.verifier + " --level " + std::to_string(level) + " --time " + time + " --data " + BLOCKFALL_DATA_DIR +
                   " < " + input);
}

class CrossBuildRun : public testing::TestWithParam<Session> {};

}  // namespace

TEST_P(CrossBuildRun, PlaysAndProvesAlikeInBothBuilds) {
    const std::vector<Build> builds = Builds();
    if (builds.size() < 2)
        GTEST_SKIP() << "no other build to compare with: set BLOCKFALL_OTHER_BUILD to the other compiler's build folder "
                        "(scripts/test.sh does)";
    const Session& session = GetParam();
    TempDirectory temp;

    std::vector<Recorded> recorded;
    for (const Build& build : builds) {
        recorded.push_back(Record(build, session, temp));
        ASSERT_FALSE(recorded.back().run.empty()) << build.name << " kept no run:\n" << recorded.back().log;
        ASSERT_FALSE(recorded.back().time.empty()) << build.name << " did not win:\n" << recorded.back().log;
    }
    // The same input plays the same to the bit: every frame's position and
    // the finish time.
    EXPECT_EQ(recorded[0].time, recorded[1].time);
    EXPECT_EQ(recorded[0].run, recorded[1].run) << "the builds record different runs";

    for (size_t from = 0; from < builds.size(); ++from) {
        // Identical runs need proving once.
        if (from > 0 && recorded[from].run == recorded[0].run) break;
        const std::string& run = recorded[from].run;
        const std::string& time = recorded[from].time;
        const std::string faster = common::TimeText::WireText(std::stof(time) - 1.0f / 60.0f);
        const std::string cut = run.substr(0, run.find('\n', run.size() / 2) + 1);
        struct Claim {
            const char* name;
            std::string run, time, line;  // line: the start of the verdict
        } claims[] = {
            {"as played", run, time, "verified"},
            {"a frame faster", run, faster, "refused: wrong-time: won in " + time},
            {"cut in half", cut, time, "refused: not-completed"},
        };
        for (const Claim& claim : claims) {
            SCOPED_TRACE(std::string("recorded by ") + builds[from].name + ", " + claim.name);
            const RunResult mine = Verify(builds[0], claim.run, session.level, claim.time, temp);
            const RunResult theirs = Verify(builds[1], claim.run, session.level, claim.time, temp);
            EXPECT_EQ(mine.out.rfind(claim.line, 0), 0u) << mine.out;
            // Word for word: the frame a cut run stops at, the time it won in.
            EXPECT_EQ(theirs.out, mine.out);
            EXPECT_EQ(theirs.status, mine.status);
        }
    }
}

// Plain solutions, a restart and deaths before the winning play (the run
// then starts at a reload, with its clocks), and the touch controls.
INSTANTIATE_TEST_SUITE_P(Sessions, CrossBuildRun,
                         testing::Values(Session{"Level5", 5, {"5.script"}, ""}, Session{"Level12", 12, {"12.script"}, ""},
                                         Session{"Level1AfterARestart", 1, {"1-restart.script", "1.script"}, ""},
                                         Session{"Level9AfterTheLaser", 9, {"9-laser.script", "9.script"}, ""},
                                         Session{"Level6AfterBeingCrushed", 6, {"6-crushed.script", "6.script"}, ""},
                                         Session{"Level7ByTouch", 7, {"7-touch.script"}, "--touch"}),
                         [](const testing::TestParamInfo<Session>& info) { return std::string(info.param.name); });
