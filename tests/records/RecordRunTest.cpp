// The whole record flow as a player drives it, through the real binary:
// pause and resume, finish a level that beats the server's record, answer
// "yes" by keyboard, and find the new record on the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BestTimeServer.h"
#include "engine/net/Http.h"
#include "engine/net/Settings.h"
#include "levels/LevelController.h"
#include "records/GlobalBestTimeConnector.h"
#include "support/BestTimeClient.h"
#include "support/TestRuntime.h"

namespace fs = std::filesystem;

namespace {

const std::string SECRET = "record run secret";

// Frames until every transfer has ended (bounded only to end a broken run).
void WaitForReplies(TestRuntime& test) { FinishTransfers(test); }

LevelController& Level(TestRuntime& test, int levelID) { return BareLevel(test, levelID); }

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    pclose(p);
    return out;
}

TEST(RecordRun, PauseResumeFinishAndUploadTheRecordByKeyboard) {
    BestTimeServer server{SECRET};
    ASSERT_TRUE(server.Start());
    UseBestTimeServer(server.Url(), SECRET);
    {
        TestRuntime test;
        GlobalBestTimeConnector::AddTime(2, "Slow Sam", 99.5f, Level(test, 2));
        WaitForReplies(test);
    }

    const fs::path dir = fs::temp_directory_path() / ("blockfall-record-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "prefs.json") << R"({"PlayerName": {"text": "Ann Lee"}})";
    // Level 2's solution with a pause at the start; keys as a keyboard sends them.
    std::ofstream(dir / "run.script") << "0.6\n"
                                         "0.05 k=Escape b=Cancel\n"  // released: the pause panel opens
                                         "0.5\n"
                                         "0.05 k=Escape b=Cancel\n"  // released: resume
                                         "1.0\n"
                                         "4.2 h=1\n"
                                         "0.4 h=1 b=Fire1\n1.5\n0.4 h=1 b=Fire1\n1.3\n0.4 h=1 b=Fire1\n1.0\n"
                                         "0.4 h=1 b=Fire1\n0.8\n3.5 h=1\n"
                                         "2.5\n"                     // the win pause; the record panel opens
                                         "0.05 k=Return b=Submit\n"  // "yes", the panel's default button
                                         "3\n";
    const std::string out = RunCommand("BLOCKFALL_SERVER=" + server.Url() + " BLOCKFALL_SECRET='" + SECRET + "' " +
                                       BLOCKFALL_BINARY + " --headless --scene 2 --input-script " +
                                       (dir / "run.script").string() + " --prefs " + (dir / "prefs.json").string());
    auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Cancel pressed"), 2u) << out;
    EXPECT_EQ(count("Global Best Time: Slow Sam;99.5"), 1u) << out;
    // The replace itself is checked on the server below: a headless run
    // outpaces the network, so its reply may come after the level has ended
    // and is then not logged.
    EXPECT_LE(count("Time replaced in SQL database."), 1u) << out;
    EXPECT_EQ(count("Loaded scene 3"), 1u) << out;

    TestRuntime test;
    LevelController& found = Level(test, 2);
    WaitForReplies(test);
    EXPECT_EQ(found.GetGlobalName(), "Ann Lee");
    EXPECT_LT(found.GetGlobalTime(), 20.0f);
    EXPECT_GT(found.GetGlobalTime(), 5.0f);
    GlobalBestTimeConnector::isOnline = false;
    engine::Settings::Replace({});
    fs::remove_all(dir);
}

}  // namespace
