#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDirectory.h"
#include "support/WithoutWaiting.h"

using engine::Log;
namespace fs = std::filesystem;

namespace {

// A windowed run keeps its log in the per-user folder; a named pipe or a
// folder left there must not hold the game before its first line.
TEST(Log, TheLogFileIsARegularFileOrNone) {
    TempDirectory temp;
    const std::string path = temp.File("blockfall.log");
    for (const char* kind : {"pipe", "folder", "file"}) {
        SCOPED_TRACE(kind);
        fs::remove_all(path);
        if (std::string(kind) == "pipe") {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        if (std::string(kind) == "folder") fs::create_directory(path);
        if (std::string(kind) == "file") std::ofstream(path) << "the last run's lines\n";
        Log::Clear();
        if (!ReturnsWithoutWaiting(path, [&] { Log::OpenFile(path); })) {
            Log::CloseFile();
            ADD_FAILURE() << "opening the log waited for a reader";
            continue;
        }
        Log::Info("a line");
        Log::CloseFile();
        if (std::string(kind) == "file") {
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), "a line\n") << "the last run's lines are replaced";
            EXPECT_EQ(Log::Lines().size(), 1u);
        } else {
            ASSERT_EQ(Log::Lines().size(), 2u);
            EXPECT_EQ(Log::Lines()[0].rfind(path + ": ", 0), 0u) << Log::Lines()[0];
        }
    }
}

// Bad data quoted in a fault (a JSON key holding a line break) never breaks
// the one line an entry is: control characters are written as escapes.
TEST(Log, EveryEntryIsOneLine) {
    const struct {
        std::string text, written;
    } cases[] = {
        {"unknown key \"a\nb\"", "unknown key \"a\\nb\""},
        {"cr\r and bell\x07", "cr\\r and bell\\x07"},
        {"tab\tstays", "tab\tstays"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        Log::Clear();
        Log::Error(c.text);
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Lines()[0], c.written);
    }
    Log::Clear();
}

// A session of hours writes lines at every reload: the list holds at most
// what it was told, and the programs keep none, while errors still count.
TEST(Log, TheKeptListIsBoundedAndCanBeNone) {
    Log::Clear();
    Log::KeepLines(4);
    for (int i = 0; i < 9; ++i) Log::Info("line " + std::to_string(i));
    ASSERT_LE(Log::Lines().size(), 4u);
    ASSERT_FALSE(Log::Lines().empty());
    EXPECT_EQ(Log::Lines().back(), "line 8");
    const uint64_t errors = Log::ErrorCount();
    Log::KeepLines(0);
    EXPECT_TRUE(Log::Lines().empty());
    for (int i = 0; i < 20; ++i) Log::Error("no list");
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_EQ(Log::ErrorCount(), errors + 20);
    EXPECT_EQ(Log::LastError(), "no list");
    Log::KeepLines(200000);
    Log::Info("kept again");
    EXPECT_TRUE(Log::Contains("kept again"));
    Log::Clear();
}

}  // namespace
