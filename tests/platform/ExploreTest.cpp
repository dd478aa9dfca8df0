// The seeded explorer: random presses of one device at a time through the
// real binary, every frame checked (one selected control on a screen with
// controls, the selection inside an open modal panel, time running unless
// a pause or record panel is shown, no error line). A failing case names
// the seed, the device and the frame: `build/blockfall --explore SEED
// --explore-device DEVICE ...` plays it again. BLOCKFALL_EXPLORE_SECONDS
// sets a longer walk than the default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/interface/Selectable.h"
#include "engine/interface/UiSystem.h"
#include "platform/ExploreChecks.h"
#include "support/ReadFile.h"
#include "support/RunBlockfall.h"
#include "support/TempDirectory.h"
#include "support/TestRuntime.h"

namespace {

// Game seconds per walk when BLOCKFALL_EXPLORE_SECONDS is not set.
constexpr int DEFAULT_SECONDS = 120;

// One row of the table below, turned into a command line by BreaksNoRule. The strings are tested
// with a plain dereference, so an unused scene or prefs has to be "" and not null; the matching
// option is then left out.
struct Walk {
    // Becomes the last part of the test's name, as in Seeds/ExploreWalk.BreaksNoRule/FreshPad1, so
    // it must be unique in the table and hold nothing but letters, digits and underscores, or
    // GoogleTest rejects it.
    const char* name;
    int seed;
    const char* device;
    const char* scene;  // "" for the splash, as the game starts
    const char* prefs;  // "" for a fresh install
};

// Written to a file as it stands, so it must remain valid JSON, with each value under the key that
// tells its type.
const char* const PLAYED = R"({"PlayerName": {"text": "Ann"}, "MaxLevel": {"int": 12}, "MusicToggle": {"int": 1}})";

// Every device walks the same seeds from the same starts: 1 to 4 fresh, 5 and 6 in the menus, 3
// and 10 in scene "2". The number in a name is typed by hand and has to follow the seed beside it.
// At the default length the 24 rows come to 2880 game seconds.
const Walk WALKS[] = {
    {"FreshKeyboard1", 1, "keyboard", "", ""},
    {"FreshKeyboard2", 2, "keyboard", "", ""},
    {"FreshKeyboard3", 3, "keyboard", "", ""},
    {"FreshKeyboard4", 4, "keyboard", "", ""},
    {"FreshPad1", 1, "pad", "", ""},
    {"FreshPad2", 2, "pad", "", ""},
    {"FreshPad3", 3, "pad", "", ""},
    {"FreshPad4", 4, "pad", "", ""},
    {"FreshTouch1", 1, "touch", "", ""},
    {"FreshTouch2", 2, "touch", "", ""},
    {"FreshTouch3", 3, "touch", "", ""},
    {"FreshTouch4", 4, "touch", "", ""},
    {"MenusKeyboard5", 5, "keyboard", "01_Start Screen", PLAYED},
    {"MenusKeyboard6", 6, "keyboard", "01_Start Screen", PLAYED},
    {"MenusPad5", 5, "pad", "01_Start Screen", PLAYED},
    {"MenusPad6", 6, "pad", "01_Start Screen", PLAYED},
    {"MenusTouch5", 5, "touch", "01_Start Screen", PLAYED},
    {"MenusTouch6", 6, "touch", "01_Start Screen", PLAYED},
    {"LevelKeyboard3", 3, "keyboard", "2", PLAYED},
    {"LevelKeyboard10", 10, "keyboard", "2", PLAYED},
    {"LevelPad3", 3, "pad", "2", PLAYED},
    {"LevelPad10", 10, "pad", "2", PLAYED},
    {"LevelTouch3", 3, "touch", "2", PLAYED},
    {"LevelTouch10", 10, "touch", "2", PLAYED},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Walk;
// without it a failure would show the struct as raw bytes. FreshTouch2 prints as "seed 2, touch, a
// fresh install".
void PrintTo(const Walk& w, std::ostream* os) {
    *os << "seed " << w.seed << ", " << w.device << (*w.scene ? std::string(", scene ") + w.scene : std::string())
        << (*w.prefs ? ", a played game's preferences" : ", a fresh install");
}

class ExploreWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(ExploreWalk, BreaksNoRule) {
    const Walk& w = GetParam();
    TempDirectory home;
    std::string args = "--explore " + std::to_string(w.seed) + " --explore-device " + w.device;
    // The child process inherits the variable, so with it set no --seconds is passed that could
    // compete with it. Setting it to an empty value counts too, since only its presence is tested.
    if (!std::getenv("BLOCKFALL_EXPLORE_SECONDS")) args += " --seconds " + std::to_string(DEFAULT_SECONDS);
    if (*w.scene) args += std::string(" --scene '") + w.scene + "'";
    if (*w.prefs) {
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the game is started with it.
        std::ofstream(home.File("prefs.json")) << w.prefs;
        args += " --prefs '" + home.File("prefs.json") + "'";
    }
    const RunResult r = RunBlockfall(args, 600);
    std::smatch fault;
    // The match keeps iterators into r.out and copies no text, so r.out must stay alive and
    // unchanged until fault.str() has been called. The pattern stops at the line's end, which
    // leaves just the first fault in the message.
    const bool found = std::regex_search(r.out, fault, std::regex("error: explore: [^\n]*"));
    EXPECT_FALSE(found) << (found ? fault.str() : "");
    // Shows the last 4000 characters: of 10000 it starts at 6000. The comparison comes first
    // because the sizes are unsigned; with 1500 characters the subtraction would wrap round and
    // substr would throw.
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    // A clean exit with no error line could also come from a run that checked nothing, so the
    // closing summary is required as well.
    EXPECT_NE(r.out.find("frames without a fault"), std::string::npos) << "blockfall " << args;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ExploreWalk, ::testing::ValuesIn(WALKS),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

TEST(Explore, TheSameSeedPressesTheSameAndAnotherSeedOthers) {
    TempDirectory dir;
    // Plays 12 game seconds and returns the recorded input. The names are used again for the next
    // device, so each file is read back before a later run can replace it. The status check is an
    // EXPECT because ASSERT returns without a value, which a function returning a string can't do.
    auto record = [&](int seed, const char* device, const std::string& name) {
        const RunResult r = RunBlockfall("--explore " + std::to_string(seed) + " --explore-device " + device +
                                             " --seconds 12 --record '" + dir.File(name) + "'",
                                         120);
        EXPECT_EQ(r.status, 0) << r.out;
        return ReadWholeFile(dir.File(name));
    };
    for (const char* device : {"keyboard", "pad", "touch"}) {
        SCOPED_TRACE(device);
        const std::string once = record(8, device, "once"), again = record(8, device, "again"),
                          other = record(9, device, "other");
        // Two empty recordings would also be equal, so the length is checked before the
        // comparison.
        EXPECT_GT(once.size(), 500u);
        EXPECT_EQ(once, again);
        EXPECT_NE(once, other);
    }
    // Each device's frames hold only what that device makes.
    const std::string pad = record(8, "pad", "pad");
    // The leading space ties the search to the start of a field, so the same letters at the end of
    // another value don't count.
    EXPECT_EQ(pad.find(" k="), std::string::npos);
    EXPECT_EQ(pad.find(" tp="), std::string::npos);
    // Either controller name will do; spaces inside a recorded value are written as %20, so the
    // search text is too.
    EXPECT_TRUE(pad.find(" c=Controller%20(Xbox%20One%20For%20Windows)") != std::string::npos ||
                pad.find(" c=Wireless%20Controller") != std::string::npos);
    const std::string touch = record(8, "touch", "touch");
    EXPECT_EQ(touch.find(" k="), std::string::npos);
    EXPECT_EQ(touch.find(" b="), std::string::npos);
    EXPECT_NE(touch.find(" tp="), std::string::npos);
}

// The rules themselves, on a small screen: each broken one is caught, after
// its grace where it has one, and named.
TEST(ExploreChecks, CatchEachBrokenRule) {
    // RectTransform has to stay the first component: named() writes the position into
    // components[0].
    const nlohmann::json button = {
        {"components", {{{"type", "RectTransform"}, {"sizeDelta", {200, 80}}}, {{"type", "Image"}}, {{"type", "Button"}}}}};
    auto named = [&](const char* name, nlohmann::json at) {
        nlohmann::json b = button;
        b["name"] = name;
        b["components"][0]["anchoredPosition"] = at;
        return b;
    };
    // The panel starts inactive, so "Outside" is the one control shown until a case opens the
    // panel. The expected text "while 1 are shown" depends on that.
    const nlohmann::json doc = {
        {"objects",
         {{{"name", "Canvas"},
           {"components", {{{"type", "Canvas"}}}},
           {"children",
            {named("Outside", {0, 300}),
             {{"name", "Panel"},
              {"active", false},
              {"components", {{{"type", "RectTransform"}, {"sizeDelta", {600, 400}}}, {{"type", "ModalPanel"}}}},
              {"children", {named("Inside", {0, 0})}}}}}}}}};
    // Each case changes one thing in an otherwise sound scene. breakIt is a plain function
    // pointer, so its lambdas can't capture and reach the scene through their argument or the
    // engine's globals.
    struct Case {
        const char* what;
        void (*breakIt)(TestRuntime&);
        // The number of the first Check() that fails. A rule with a grace lets that many frames
        // pass and fails on the next, hence 1 + the grace: a grace of 5 would give 6. The loop
        // below stops at 20, so a grace above 19 would look like a fault that is not caught.
        int framesUntilCaught;  // 0: never
        const char* fault;
    } cases[] = {
        {"nothing broken", [](TestRuntime&) {}, 0, ""},
        {"an error line", [](TestRuntime&) { engine::Log::Error("boom"); }, 1, "an error was logged: boom"},
        {"time frozen without a panel", [](TestRuntime& t) { t.runtime().time.timeScale = 0; },
         1 + ExploreChecks::TIME_GRACE_FRAMES, "the time scale is 0 with neither the pause nor the record panel shown"},
        {"no selection", [](TestRuntime&) { engine::Ui().ClearSelection(); }, 1 + ExploreChecks::SELECTION_GRACE_FRAMES,
         "no control is selected while 1 are shown (\"Canvas/Outside\" on top)"},
        {"no selection with only a pointer-only control shown",
         [](TestRuntime& t) {
             // With navigation None the button is still shown but no longer counts as a control
             // that needs a selection, so clearing the selection breaks no rule here.
             t.Find("Canvas/Outside")->GetComponent<engine::Selectable>()->navigation = engine::Selectable::Navigation::None;
             engine::Ui().ClearSelection();
         },
         0, ""},
        {"the selection outside the open modal panel",
         [](TestRuntime& t) {
             t.Find("Canvas/Panel")->SetActive(true);
             engine::Ui().SetSelected(t.Find("Canvas/Outside"));
         },
         1 + ExploreChecks::SELECTION_GRACE_FRAMES,
         "the selection \"Canvas/Outside\" is outside the open modal panel \"Canvas/Panel\""},
        {"the selection inside the open modal panel",
         [](TestRuntime& t) {
             t.Find("Canvas/Panel")->SetActive(true);
             engine::Ui().SetSelected(t.Find("Canvas/Panel/Inside"));
         },
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestRuntime test;
        ASSERT_TRUE(test.BuildScene(doc, "Rules"));
        test.Frames(2);
        // Starts each case from a valid selection, so a missing or misplaced one can come only
        // from breakIt. The checker is created before the break and so sees it from its first
        // frame.
        engine::Ui().SetSelected(test.Find("Canvas/Outside"));
        ExploreChecks checks(7, "keyboard");
        c.breakIt(test);
        // The state is looked at as it stands: no frame runs in between, so
        // nothing in the game mends it.
        int caughtAt = 0;
        // Stops at the first failed check, so caughtAt counts from 1, stays 0 if all 20 pass, and
        // no further check can log after the line examined below.
        for (int frame = 1; frame <= 20 && !caughtAt; ++frame)
            if (!checks.Check()) caughtAt = frame;
        EXPECT_EQ(caughtAt, c.framesUntilCaught);
        // Cases that expect no fault have no message to look for.
        if (!*c.fault) continue;
        const std::string& line = engine::Log::Lines().back();
        // Seed and device are the ones given to the constructor above; the frame's number is left
        // out of the comparison.
        EXPECT_NE(line.find("explore: seed 7, keyboard, frame "), std::string::npos) << line;
        EXPECT_NE(line.find(c.fault), std::string::npos) << line;
    }
}

}  // namespace
