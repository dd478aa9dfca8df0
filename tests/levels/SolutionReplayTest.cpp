// Every shipped level is solvable: its solution replay, played headless by
// the real binary, completes the level and loads the next scene. Short
// failing attempts show the reloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunBlockfall.h"

namespace {

struct Played : RunResult {
    int Count(const std::string& line) const {
        int n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
        return n;
    }
};

Played Replay(const std::string& name) {
    return {RunBlockfall("--replay " + std::string(BLOCKFALL_DATA_DIR) + "/replays/" + name + ".replay")};
}

// The setting of a level file that changes how it ends: a named next scene
// replaces the next index.
struct Ending {
    std::string next;
};
Ending ReadEnding(int level) {
    const std::string number = (level < 10 ? "0" : "") + std::to_string(level);
    std::ifstream in(std::string(BLOCKFALL_DATA_DIR) + "/levels/" + number + ".level");
    Ending e;
    for (std::string line; std::getline(in, line) && line != "grid:";) {
        if (line.rfind("next = ", 0) == 0) e.next = line.substr(7);
    }
    return e;
}

// The levels with a shipped solution: every data/replays/N.replay, so a new
// level is checked without editing this, and a failure names its level.
std::vector<int> LevelsWithSolutions() {
    std::vector<int> levels;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BLOCKFALL_DATA_DIR) + "/replays")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".replay" && !stem.empty() && stem.find_first_not_of("0123456789") == std::string::npos)
            levels.push_back(std::stoi(stem));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

class LevelSolution : public testing::TestWithParam<int> {};

TEST_P(LevelSolution, CompletesTheLevelAndHandsOver) {
    const int level = GetParam();
    const Ending e = ReadEnding(level);
    Played p = Replay(std::to_string(level));
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.Count("Moved forward ONE level!"), 1) << "not completed:\n" << p.out;
    EXPECT_EQ(p.Count("New Max Level: " + std::to_string(level)), 1);
    const std::string loaded = e.next.empty() ? "Loaded scene " + std::to_string(level + 1) + " " : "\"" + e.next + "\"";
    EXPECT_EQ(p.Count(loaded), 1) << "did not hand over:\n" << p.out;
}

INSTANTIATE_TEST_SUITE_P(SolutionReplay, LevelSolution, testing::ValuesIn(LevelsWithSolutions()),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

// Recorded with --touch: the replay brings the touch layer back, and the
// hero wins on the on-screen stick and buttons alone (level 7 needs the
// shift button).
TEST(SolutionReplay, LevelsWonByTouch) {
    struct Case {
        const char* replay;
        int level;
        const char* used;  // a line the touch controls log, if any
    } cases[] = {
        {"1-touch", 1, "Touch Punch Active!"}, {"7-touch", 7, nullptr},  // without the shift the hero ends in the gap
    };
    for (const Case& c : cases) {
        Played p = Replay(c.replay);
        EXPECT_EQ(p.status, 0) << c.replay;
        EXPECT_EQ(p.Count("TouchInput Script starting"), 2) << c.replay << ": this level and the next have the layer:\n" << p.out;
        if (c.used) {
            EXPECT_GE(p.Count(c.used), 1) << c.replay;
        }
        EXPECT_EQ(p.Count("Moved forward ONE level!"), 1) << c.replay << ":\n" << p.out;
        EXPECT_EQ(p.Count("Loaded scene " + std::to_string(c.level + 1) + " "), 1) << c.replay;
    }
}

TEST(SolutionReplay, FailedAttemptsReloadTheLevel) {
    struct Case {
        const char* replay;
        const char* reload;   // the scene loaded again
        const char* because;  // a line the failure logs
    } cases[] = {
        {"6-crushed", "Loaded scene 6 ", "Center Collision!!"},                  // the goal creature is crushed
        {"1-restart", "Loaded scene 1 ", "Player Script starting"},              // R held
        {"9-laser", "Loaded scene 9 ", "Player Script starting"},                // climbing into a powered beam
        {"11-spike", "Loaded scene 11 ", "Collision: Player"},                   // landing on the spike
        {"12-enemy", "Loaded scene 12 ", "Player Script starting"},              // walking into the enemy
        {"13-bumped", "Loaded scene 13 ", "Walker 2,2 (AutoMove) START: left"},  // a walker reaches the goal creature
        {"15-spikes", "Loaded scene 15 ", "Collision: Player"},                  // the hero takes the portal onto the spikes
    };
    for (const Case& c : cases) {
        Played p = Replay(c.replay);
        EXPECT_EQ(p.status, 0) << c.replay;
        EXPECT_GE(p.Count(c.reload), 2) << c.replay << ":\n" << p.out;
        EXPECT_GE(p.Count(c.because), 1) << c.replay;
        EXPECT_EQ(p.Count("Moved forward ONE level!"), 0) << c.replay;
    }
}

}  // namespace

namespace {

// The story's two recorded runs: the intro walked through to the first
// level, and the last level won, the ending played to the start screen.
TEST(StoryReplay, TheIntroLeadsToLevelOneAndTheEndingBackToTheStart) {
    struct Case {
        const char* replay;
        std::vector<std::string> inOrder;  // log lines, in this order
    } cases[] = {
        {"03_Intro", {"\"03_Intro\"", "Loaded scene 1 \"Level 1\""}},
        {"50-ending", {"Loaded scene 50 \"Level 50\"", "\"99_Ending\"", "\"01_Start Screen\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay);
        Played p = Replay(c.replay);
        EXPECT_EQ(p.status, 0) << p.out;
        size_t at = 0;
        for (const std::string& line : c.inOrder) {
            at = p.out.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << ":\n" << p.out;
            if (at == std::string::npos) break;
        }
    }
}

}  // namespace
