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

#include "levels/RulesVersion.h"
#include "levels/RunVerifier.h"
#include "records/GlobalBestTimeConnector.h"
#include "support/ReadFile.h"
#include "support/RunBlockfall.h"
#include "support/TempDirectory.h"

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
    return m.size() > 1 ? GlobalBestTimeConnector::TimeText(std::stof(m[1].str())) : std::string();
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
    const std::string oneFrameLess = GlobalBestTimeConnector::TimeText(std::stof(time) - 1.0f / 60.0f);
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

    struct Case {
        const char* name;
        std::string run, args;
        int status;
        std::string line;  // the start of the one line printed
    };
    const Case cases[] = {
        {"the solution", run, claim + time, 0, "verified"},
        {"with hero positions, which are not played", withPositions, claim + time, 0, "verified"},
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
