// A shipped solution sent as a run, verified by the game's own verifier
// through the whole service: it is stored as verified and served again;
// any change to the claim, the run or the level is refused and stores
// nothing.
#include "BestTimeService.h"
#include "CachedRecordStore.h"
#include "GameRequests.h"
#include "SqliteRecordStore.h"
#include "VerificationPool.h"
#include "common/Compression.h"
#include "common/RunField.h"
#include "common/TimeText.h"
#include "support/TempDirectory.h"

#include "common/UrlText.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>

namespace blockfall::server::test {
namespace {

namespace fs = std::filesystem;

const std::string SECRET = "verified run secret";
constexpr int LEVEL = 5;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped solution with the rules line after its scene-hash line.
std::string SolutionRun(int level) {
    std::string text = ReadFile(fs::path(BLOCKFALL_DATA_DIR) / "replays" / (std::to_string(level) + ".replay"));
    const std::size_t hash = text.find("\nscene-hash ");
    const std::size_t after = text.find('\n', hash + 1);
    return text.insert(after + 1, "rules 1\n");
}

// The finish time the game reports when it plays the solution, as the game
// sends it.
std::string SolutionTime(int level) {
    const std::string command =
        std::string(BLOCKFALL_BINARY) + " --replay " + BLOCKFALL_DATA_DIR + "/replays/" + std::to_string(level) + ".replay 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    std::array<char, 4096> buffer;
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), got);
    ::pclose(pipe);
    std::smatch match;
    if (!std::regex_search(out, match, std::regex("Level time: ([0-9.eE+-]+)"))) return "";
    return common::TimeText::WireText(std::stof(match[1].str()));
}

class VerifiedRunTest : public testing::Test {
protected:
    // A service over a fresh store whose verifier reads levels from data.
    struct Server {
        Server(const TempDirectory& directory, const std::string& data, const ServerLog& log)
            : store(std::make_unique<SqliteRecordStore>(directory.File("records-" + std::to_string(++count) + ".sqlite"))),
              pool(Options(data), log),
              service(store, *SharedSecret::FromText(SECRET), 50, 2, log) {
            service.UseVerifier(&pool, true);
        }
        ~Server() {
            pool.Stop();
            service.Stop();
        }

        static VerificationPool::Options Options(const std::string& data) {
            VerificationPool::Options options;
            options.program = BLOCKFALL_VERIFY_BINARY;
            options.dataDirectory = data;
            options.workers = 4;
            options.timeout = std::chrono::seconds(120);
            // A quarter of the server's default: a verifier holds a run
            // once, whatever its frames, and needs far less.
            options.memoryBytes = std::size_t{256} << 20;
            return options;
        }

        BestTimeService::Reply Call(const std::string& method, std::string_view target, const std::string& body) {
            std::promise<BestTimeService::Reply> reply;
            service.Handle({method, std::string(target), body},
                           [&](BestTimeService::Reply answer) { reply.set_value(std::move(answer)); });
            return reply.get_future().get();
        }

        static inline int count = 0;
        CachedRecordStore store;
        VerificationPool pool;
        BestTimeService service;
    };

    static std::string Submit(Server& server, int level, const std::string& time, const std::string& run,
                              const std::string& name = "Ann") {
        const auto reply = server.Call("POST", BestTimeService::REPLACE_PATH,
                                       common::FormEncode(RunSubmitFields(level, name, time, run, SECRET)));
        return std::to_string(reply.status) + " " + reply.body;
    }

    TempDirectory directory;
    ServerLog log{-1};
};

TEST_F(VerifiedRunTest, SolutionIsVerifiedAndEveryChangeIsRefused) {
    const std::string run = SolutionRun(LEVEL);
    const std::string time = SolutionTime(LEVEL);
    ASSERT_FALSE(time.empty()) << "the game did not report the solution's time";
    const std::string oneFrameLess = common::TimeText::WireText(std::stof(time) - 1.0f / 60.0f);
    // One input changed: a tap of pause a third into the run, which freezes
    // the level for the rest of it (a single frame of other walking can be
    // absorbed by the grid).
    std::string changed = run;
    std::size_t at = 0;
    for (std::size_t frame = 0, third = std::count(run.begin(), run.end(), '\n') / 3; frame < third; ++frame) {
        at = changed.find("\n0.0", at + 1);
    }
    at = changed.find(" m=", at);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 3, " b=Cancel m=");
    // Stamped by a game on another physics library: refused for that, not
    // answered as a failed verifier.
    std::string otherBuild = run;
    otherBuild.insert(otherBuild.find("\nrules ") + 9, "engine box2d-0.0.1 x86_64-sse2,fp-contract=off\n");
    // A few KiB on the wire that inflate to 4 MiB of frames of nothing:
    // millions of frames, which the verifier must refuse without holding
    // them.
    std::string flood = run.substr(0, run.find("\n0.0") + 1);
    while (flood.size() + 2 <= common::RunField::MAX_TEXT_BYTES) flood += "0\n";

    Server server(directory, BLOCKFALL_DATA_DIR, log);
    const struct {
        const char* what;
        int level;
        std::string time;
        const std::string& run;
        const char* reply;
    } refusals[] = {
        {"time lowered by one frame", LEVEL, oneFrameLess, run, "422 refused: wrong-time"},
        {"one input changed", LEVEL, time, changed, "422 refused: not-completed"},
        {"claimed for another level", LEVEL - 1, time, run, "422 refused: wrong-level"},
        {"played on another engine build", LEVEL, time, otherBuild, "422 refused: other-build"},
        {"millions of frames of nothing", LEVEL, time, flood, "422 refused: impossible-run"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        EXPECT_EQ(Submit(server, refusal.level, refusal.time, refusal.run), refusal.reply);
    }
    EXPECT_EQ(server.Call("GET", BestTimeService::VERIFIED_PATH, "").body, "");

    EXPECT_EQ(Submit(server, LEVEL, time, run), "200 ok verified");
    EXPECT_EQ(server.Call("GET", BestTimeService::VERIFIED_PATH, "").body, std::to_string(LEVEL));
    const auto served = server.Call("GET", "/run/" + std::to_string(LEVEL), "");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, run);
    const auto find = server.Call("POST", BestTimeService::FIND_PATH, common::FormEncode(FindFields(LEVEL, SECRET)));
    EXPECT_EQ(common::UrlUnescape(find.body), std::to_string(LEVEL) + ",Ann," + time);

    // The run as served, filed under another name where it is held: a
    // copy. Its holder may send it again.
    EXPECT_EQ(Submit(server, LEVEL, time, served.body, "Eve"), "422 refused: duplicate");
    EXPECT_EQ(Submit(server, LEVEL, time, served.body), "200 kept");
}

// A run forked from the fork server plays as one in a fresh process: every
// shipped solution, whole (its exact finish time) and cut in half (its
// frame count), prints the same line both ways.
TEST_F(VerifiedRunTest, ForkedAndSpawnedVerifiersPrintTheSameLines) {
    struct Case {
        std::string what;
        int level;
        std::shared_ptr<const std::string> run;
    };
    std::vector<Case> cases;
    for (const auto& entry : fs::directory_iterator(fs::path(BLOCKFALL_DATA_DIR) / "replays")) {
        if (entry.path().extension() != ".replay") continue;
        const int level = std::stoi(entry.path().stem().string());
        const std::string run = SolutionRun(level);
        const std::string half = run.substr(0, run.find('\n', run.size() / 2) + 1);
        cases.push_back(
            {entry.path().filename().string(), level, std::make_shared<const std::string>(common::ZlibCompress(run))});
        cases.push_back({entry.path().filename().string() + " cut in half", level,
                         std::make_shared<const std::string>(common::ZlibCompress(half))});
    }
    ASSERT_GE(cases.size(), 2u);
    auto linesOf = [&](bool forked) {
        VerificationPool::Options options = Server::Options(BLOCKFALL_DATA_DIR);
        options.forkServer = forked;
        options.maxQueued = cases.size();
        VerificationPool pool(options, log);
        std::vector<std::future<VerificationPool::Verdict>> verdicts;
        for (const Case& c : cases) {
            auto verdict = std::make_shared<std::promise<VerificationPool::Verdict>>();
            verdicts.push_back(verdict->get_future());
            // 1 s beats every solution: each is played to its end.
            EXPECT_TRUE(
                pool.Queue(c.level, "1", c.run, [verdict](VerificationPool::Verdict v) { verdict->set_value(std::move(v)); }));
        }
        std::vector<std::string> lines;
        for (auto& verdict : verdicts) lines.push_back(verdict.get().line);
        return lines;
    };
    const std::vector<std::string> spawned = linesOf(false);
    const std::vector<std::string> forked = linesOf(true);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(forked[i], spawned[i]);
        EXPECT_EQ(spawned[i].rfind(i % 2 ? "refused: not-completed: " : "refused: wrong-time: won in ", 0), 0u) << spawned[i];
    }
}

TEST_F(VerifiedRunTest, RunOfAChangedLevelFileIsRefused) {
    // A copy of the data whose level file differs by one byte.
    const fs::path data = fs::path(directory.Path()) / "data";
    fs::copy(BLOCKFALL_DATA_DIR, data, fs::copy_options::recursive);
    char name[16];
    std::snprintf(name, sizeof name, "%02d.level", LEVEL);
    const fs::path levelFile = data / "levels" / name;
    ASSERT_TRUE(fs::exists(levelFile));
    const std::string text = ReadFile(levelFile) + "\n";
    std::ofstream(levelFile, std::ios::binary | std::ios::trunc) << text;

    const std::string time = SolutionTime(LEVEL);
    ASSERT_FALSE(time.empty());
    Server server(directory, data.string(), log);
    EXPECT_EQ(Submit(server, LEVEL, time, SolutionRun(LEVEL)), "422 refused: level-changed");
    EXPECT_EQ(server.Call("GET", "/run/" + std::to_string(LEVEL), "").status, 404);
}

}  // namespace
}  // namespace blockfall::server::test
