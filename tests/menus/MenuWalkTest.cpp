// The menus as keyboard, pad and touch players walk them, through the real
// binary with a fresh per-user folder: a new game (the name typed, or written
// with the on-screen keys), the confirmations, the level selection's paging
// and reopening, and options that survive a restart.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

class MenuWalk : public ::testing::Test {
protected:
    void SetUp() override {
        home = fs::temp_directory_path() / ("blockfall-menu-walk-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
    }
    void TearDown() override { fs::remove_all(home); }

    // Runs the game on the start screen with this input script; the log.
    std::string Play(const std::string& script, const std::string& options = "") {
        std::ofstream(home / "walk.script") << script;
        const std::string command = std::string(BLOCKFALL_BINARY) + " --headless " + options +
                                    " --scene '01_Start Screen' --home '" + home.string() + "' --input-script '" +
                                    (home / "walk.script").string() + "' 2>&1";
        std::string out;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return out;
        std::array<char, 4096> buf;
        while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        pclose(p);
        return out;
    }
    nlohmann::json File(const char* name) {
        std::ifstream in(home / name);
        return nlohmann::json::parse(in, nullptr, false);
    }
    void Prefs(const std::string& json) { std::ofstream(home / "prefs.json") << json; }

    fs::path home;
};

// Keys as a keyboard sends them: a press held for a few frames, then let go.
const char* const ENTER = "0.05 k=Return b=Submit\n0.2\n";
const char* const DOWN = "0.05 v=-1\n0.2\n";
const char* const LEFT = "0.05 h=-1\n0.2\n";
const char* const RIGHT = "0.05 h=1\n0.2\n";
const char* const BACKSPACE = "0.05 k=Backspace b=Fire2\n0.3\n";
const char* const ESCAPE = "0.05 k=Escape b=Cancel\n0.3\n";

// A pad player: a connected controller in every frame, only its buttons
// and stick, never a key or a typed text.
std::string Pad(const std::string& input = "", const char* hold = "0.05") {
    const std::string pad = "c=Wireless%20Controller";
    return std::string(hold) + " " + pad + (input.empty() ? "" : " " + input) + "\n0.2 " + pad + "\n";
}

bool Loaded(const std::string& log, const char* scene) {
    return std::regex_search(log, std::regex(std::string("Loaded scene [0-9]+ \"") + scene + "\""));
}

TEST_F(MenuWalk, AFreshInstallAsksTheNameAndStartsTheIntro) {
    std::string script = "0.5\n";
    script += ENTER;                                      // "New Game" is selected: the name panel opens
    script += "0.3\n0.01 t=%20Ada%20Lovelace%20\n0.2\n";  // typed into the focused field, spaces kept
    script += ENTER;                                      // OK
    script += "1.5\n";
    const std::string out = Play(script);
    EXPECT_TRUE(std::regex_search(out, std::regex("Loaded scene [0-9]+ \"03_Intro\""))) << out;
    const auto prefs = File("prefs.json");
    ASSERT_TRUE(prefs.is_object()) << out;
    EXPECT_EQ(prefs["PlayerName"]["text"], " Ada Lovelace ");
    EXPECT_EQ(prefs["MusicToggle"]["int"], 1);
    EXPECT_EQ(prefs["SFXToggle"]["int"], 1);
    EXPECT_EQ(prefs["HighlightToggle"]["int"], 0);
}

TEST_F(MenuWalk, TheLevelSelectionPagesForthAndBackAndStartsLevelThree) {
    Prefs(R"({"PlayerName": {"text": "Ann"}, "MaxLevel": {"int": 4}, "MusicToggle": {"int": 1}})");
    std::string script = "0.5\n";
    script += DOWN;                              // from "Continue": "New Game"
    script += DOWN;                              // "Levels"
    script += ENTER;                             // the level selection opens on page 1
    script += "0.6\n0.05 k=Right\n0.6\n";        // page 2
    script += "0.05 k=Left\n0.6\n";              // page 1 again, its first button selected
    script += "0.05 h=1\n0.2\n0.05 h=1\n0.2\n";  // D twice: level 3 (arrows would page)
    script += ENTER;
    script += "1.5\n";
    const std::string out = Play(script);
    EXPECT_NE(out.find("Loaded scene 3 \"Level 3\""), std::string::npos) << out;
    EXPECT_EQ(out.find("Loaded scene 1 "), std::string::npos) << out;
}

TEST_F(MenuWalk, GermanAndMusicOffSurviveARestart) {
    Prefs(R"({"PlayerName": {"text": "Ann"}, "MaxLevel": {"int": 2}})");
    std::string script = "0.5\n";
    for (int i = 0; i < 3; ++i) script += DOWN;               // from "Continue": "Options"
    script += ENTER;                                          // OK is selected one frame after the screen opens
    script += "0.3\n0.05 v=1\n0.2\n";                         // up: the German flag above OK
    script += ENTER;                                          // Deutsch
    for (int i = 0; i < 4; ++i) script += "0.05 v=1\n0.2\n";  // up: ghosts, highlighting, sound effects, music
    script += ENTER;                                          // music off, stored at once
    script += "0.05 k=Backspace b=Fire2\n0.5\n";              // back without OK
    const std::string out = Play(script);
    EXPECT_EQ(File("language.json")["language"], "German") << out;
    EXPECT_EQ(File("prefs.json")["MusicToggle"]["int"], 0) << out;
    EXPECT_EQ(File("prefs.json")["SFXToggle"]["int"], 1) << out;

    // A second start opens the options again: both are still there.
    std::string again = "0.5\n";
    for (int i = 0; i < 3; ++i) again += DOWN;
    again += ENTER;
    again += "0.5\n";
    const std::string second = Play(again);
    EXPECT_EQ(File("language.json")["language"], "German") << second;
    EXPECT_EQ(File("prefs.json")["MusicToggle"]["int"], 0) << second;
}

TEST_F(MenuWalk, TheInfoScreenHandsTheMakersLinksToTheSystemAndGoesBack) {
    Prefs(R"({"PlayerName": {"text": "Ann"}, "MaxLevel": {"int": 2}})");
    std::ofstream(home / "settings.json") << R"({"website": "https://maker.test/", "email": "me@maker.test"})";
    std::string script = "0.5\n";
    for (int i = 0; i < 5; ++i) script += DOWN;  // from "Continue": "Info"
    script += ENTER;
    script += ENTER;  // the web site, the screen's default button
    script += DOWN;
    script += DOWN;
    script += ENTER;  // the e-mail
    script += "0.05 k=Backspace b=Fire2\n0.3\n";
    script += DOWN;   // back on the start screen at "Continue"
    script += ENTER;  // "New Game" starts the intro
    script += "1\n";
    const std::string out = Play(script);
    EXPECT_NE(out.find("Opening https://maker.test/\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Opening mailto:me@maker.test?subject=Blockfall\n"), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("Loaded scene [0-9]+ \"03_Intro\""))) << out;
}

TEST_F(MenuWalk, APadPlayerWritesTheNameWithTheOnScreenKeysAndStartsTheIntro) {
    std::string script = Pad("", "0.5");
    script += Pad("b=Submit");  // "New Game": the name panel opens on "Key A"
    script += Pad("b=Fire2");   // B closes it again, back on "New Game"
    script += Pad("b=Submit");  // open again
    script += Pad("b=Submit");  // A
    script += Pad("h=1");
    script += Pad("b=Submit");                          // B
    for (int i = 0; i < 4; ++i) script += Pad("v=-1");  // down to the last row: "Key Shift"
    for (int i = 0; i < 2; ++i) script += Pad("h=1");   // "Key Space", "Key Delete"
    script += Pad("b=Submit");                          // "A"
    script += Pad("h=1");                               // "Key OK"
    script += Pad("b=Submit");
    script += Pad("", "1.5");
    const std::string out = Play(script);
    EXPECT_TRUE(Loaded(out, "03_Intro")) << out;
    EXPECT_EQ(File("prefs.json")["PlayerName"]["text"], "A") << out;
}

TEST_F(MenuWalk, ATouchPlayerTapsTheNameAndStartsTheIntro) {
    // Window pixels of the 1280x720 headless screen (2/3 of the canvas).
    auto tap = [](int x, int y) { return "0.05 tp=" + std::to_string(x) + "," + std::to_string(y) + "\n0.3\n"; };
    std::string script = "0.5\n";
    script += tap(640, 344);  // "New Game"
    script += tap(358, 257);  // "Key A"
    script += tap(421, 257);  // "Key B"
    script += tap(883, 476);  // "Key OK"
    script += "1.5\n";
    const std::string out = Play(script, "--touch");
    EXPECT_TRUE(Loaded(out, "03_Intro")) << out;
    EXPECT_EQ(File("prefs.json")["PlayerName"]["text"], "AB") << out;
}

TEST_F(MenuWalk, AConfirmationOpensOnNoAndBackAnswersNo) {
    // After a "No" the player is back on the start screen at "Reset": right
    // is "Unlock", whose question "Yes" answers (left of "No").
    const std::string unlockAll = std::string(RIGHT) + ENTER + LEFT + ENTER;
    struct Case {
        const char* what;
        std::string answer;
        bool reset;    // everything deleted
        int maxLevel;  // after it all
    };
    const std::vector<Case> cases = {
        {"Enter", ENTER, false, 2},
        {"Backspace", BACKSPACE + unlockAll, false, 50},
        {"Escape", ESCAPE + unlockAll, false, 50},
        {"pad B", Pad("b=Fire2") + unlockAll, false, 50},
        {"Yes", LEFT + std::string(ENTER), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs(R"({"PlayerName": {"text": "Ann"}, "MaxLevel": {"int": 2}, "MusicToggle": {"int": 1}})");
        std::string script = "0.5\n";
        for (int i = 0; i < 6; ++i) script += DOWN;  // from "Continue" down the column to "Unlock"
        script += LEFT;                              // "Reset"
        script += ENTER;                             // the question
        script += c.answer;
        script += "0.5\n";
        const std::string out = Play(script);
        const auto prefs = File("prefs.json");
        EXPECT_EQ(prefs.contains("PlayerName"), !c.reset) << out;
        EXPECT_EQ(prefs.contains("MaxLevel") ? prefs["MaxLevel"]["int"].get<int>() : 0, c.maxLevel) << out;
    }
}

TEST_F(MenuWalk, WithProgressEnterContinues) {
    Prefs(R"({"PlayerName": {"text": "Ann"}, "MaxLevel": {"int": 4}, "MusicToggle": {"int": 1}})");
    const std::string out = Play(std::string("0.5\n") + ENTER + "1.5\n");
    EXPECT_NE(out.find("Loaded scene 5 \"Level 5\""), std::string::npos) << out;
}

TEST_F(MenuWalk, TheLevelSelectionOpenedAgainStartsLevelOne) {
    struct Case {
        const char* what;
        std::string firstVisit;
    };
    const std::vector<Case> cases = {
        {"looked and left", ""},
        // Level 1 pressed and left within its half-second load delay.
        {"left while loading", std::string("0.05 k=Return b=Submit\n0.1\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs(R"({"PlayerName": {"text": "Ann"}, "MaxLevel": {"int": 4}, "MusicToggle": {"int": 1}})");
        std::string script = "0.5\n";
        script += DOWN;
        script += DOWN;  // "Levels"
        script += ENTER;
        script += "0.6\n";
        script += c.firstVisit;
        script += BACKSPACE;  // back on the start screen at "Continue"
        script += "0.6\n";
        script += DOWN;
        script += DOWN;
        script += ENTER;  // open again: page 1, level 1 selected
        script += "0.6\n";
        script += ENTER;
        script += "1.5\n";
        const std::string out = Play(script);
        EXPECT_NE(out.find("Loaded scene 1 \"Level 1\""), std::string::npos) << out;
    }
}

}  // namespace
