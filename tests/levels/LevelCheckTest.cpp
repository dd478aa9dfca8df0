// The level check, run as the real binary: every shipped level passes, and
// each kind of broken level or solution fails with its own line, never a crash.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RunBlockfall.h"

namespace fs = std::filesystem;

namespace {

struct Checked : RunResult {
    // The report line of one level.
    std::string Line(int level) const {
        const std::string head = "level " + std::to_string(level) + " ";
        size_t at = out.rfind(head, 0) == 0 ? 0 : out.find("\n" + head);
        if (at == std::string::npos) return "";
        if (out[at] == '\n') ++at;
        return out.substr(at, out.find('\n', at) - at);
    }
};

Checked Check(const std::string& args) { return {RunBlockfall("--assets " + std::string(BLOCKFALL_ASSETS_DIR) + " " + args)}; }

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(LevelCheck, EveryShippedLevelPasses) {
    Checked c = Check("--check");
    EXPECT_EQ(c.status, 0) << c.out;
    EXPECT_EQ(c.out.find("FAILED"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find(" passed, 0 failed\n"), std::string::npos) << c.out;
    EXPECT_NE(c.Line(1).find("won in "), std::string::npos) << c.out;
    EXPECT_NE(c.Line(1).find("(par "), std::string::npos) << c.out;
}

// A copy of the data folder with one fault per level.
class BrokenData : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("blockfall-check-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::copy(BLOCKFALL_DATA_DIR, dir, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Replay(int n) const { return dir / "replays" / (std::to_string(n) + ".replay"); }
    fs::path Level(int n) const {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.level", n);
        return dir / "levels" / name;
    }
    // Records a level from a script, as scripts/record-replays.sh does.
    int Record(int level, const fs::path& script) const {
        std::string cmd = std::string(BLOCKFALL_BINARY) + " --data " + dir.string() + " --assets " + BLOCKFALL_ASSETS_DIR +
                          " --headless --seed 1 --scene " + std::to_string(level) + " --input-script " + script.string() +
                          " --record " + Replay(level).string() + " >/dev/null 2>&1";
        return std::system(cmd.c_str());
    }
    fs::path dir;
};

TEST_F(BrokenData, EachFaultFailsItsLevelWithAReason) {
    fs::remove(Replay(2));
    Write(Replay(3), "blockfall-replay 1\nscene 3\nseed 1\n0.0166 h=sideways\n");
    fs::copy_file(Replay(5), Replay(4), fs::copy_options::overwrite_existing);
    Write(Level(6), Read(Level(6)) + "\n");  // any edit makes the recording stale
    fs::copy_file(dir / "replays" / "9-laser.replay", Replay(9), fs::copy_options::overwrite_existing);
    {
        // The solution without its second half: the level is not reached in time.
        std::string text = Read(Replay(10));
        const std::string ending = text.substr(text.rfind("end scene"));
        std::string cut = text.substr(0, text.size() / 2);
        Write(Replay(10), cut.substr(0, cut.rfind('\n') + 1) + ending);
    }
    {
        // A par far above what the solution needs: the solution found a shortcut.
        std::string text = Read(Level(7));
        text.replace(text.find("par = "), std::string("par = ").size(), "par = 100\n# was ");
        Write(Level(7), text);
        ASSERT_EQ(Record(7, dir / "replays" / "7.script"), 0);
    }
    // A flat corridor that walking right wins, with a solution that does just that.
    Write(Level(8), "par = 4\ngrid:\n..........\n.H......T.\n##########\n");
    Write(dir / "walk.script", "6 h=1\n");
    ASSERT_EQ(Record(8, dir / "walk.script"), 0);

    Checked c = Check("--data " + dir.string() + " --check 1 2 3 4 5 6 7 8 9 10 99");
    EXPECT_EQ(c.status, 1) << c.out;
    struct Case {
        int level;
        const char* says;
    } cases[] = {
        {1, "won in "},
        {2, "FAILED: no solution"},
        {3, "FAILED: malformed solution"},
        {4, "recorded for scene 5, not level 4"},
        {5, "won in "},
        {6, "another version of levels/06.level"},
        {7, "FAILED: shortcut"},
        {8, "FAILED: trivial"},
        {9, "FAILED: wrong next scene"},
        {10, "FAILED: did not finish"},
        {99, "FAILED: not a level of the build list"},
    };
    for (const Case& k : cases) EXPECT_NE(c.Line(k.level).find(k.says), std::string::npos) << k.level << ":\n" << c.out;
    EXPECT_NE(c.out.find("\n2 passed, 9 failed\n"), std::string::npos) << c.out;
}

}  // namespace
