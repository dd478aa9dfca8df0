// The first minutes of the game on each device alone, through the real
// binary from a fresh per-user folder: a keyboard, a pad (its buttons and
// stick only, no key and no typed text) and a touch screen (fingers only).
// Each journey enters a name, starts a new game, skips the intro, pauses,
// resumes, restarts and goes to the main menu; plays level 2 against a
// local best-time server and takes the record offer; opens the level
// selection twice and starts a level; changes the language and back; and
// quits through the confirmation. The stages share the folder; one that
// needs what an earlier stage should have stored says so and supplies it,
// so each stage's own faults show.
//
// Finger positions are worked out from the scenes as the game builds them
// (canvas rectangles of named objects, in window pixels), and the keyboard's
// and pad's way to each button from the interface's own navigation in a test
// engine fed the same input, so layout edits do not break the journeys.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Button.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/ModalPanel.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/UiSystem.h"
#include "engine/net/Http.h"
#include "engine/net/Settings.h"
#include "levels/LevelController.h"
#include "menus/StartScreenController.h"
#include "records/BestTimeServer.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/PanelEnterName.h"
#include "records/PlayerPrefsController.h"
#include "support/BestTimeClient.h"
#include "support/ReadFile.h"
#include "support/RunBlockfall.h"
#include "support/TempDirectory.h"
#include "support/TestRuntime.h"

namespace {

enum class Device { Keyboard, Pad, Touch };

const std::string SECRET = "journey secret";
const std::string START_SCREEN = "01_Start Screen";
// The name the journeys enter: letters only, so an on-screen keyboard of
// letter keys can type it.
const std::string NAME = "ADA";
// A pad the game recognises (GamepadDetection), in every frame of a pad script.
const std::string PAD = "Controller%20(Xbox%20One%20For%20Windows)";

// ---------------------------------------------------------------- layout

// Where things are in a scene as the game builds it (with touch controls):
// every object's centre in window pixels of the default 1280x720 window,
// and the shown text of the labels below each button.
struct Layout {
    std::map<std::string, engine::Vec2> centres;  // by path
    std::map<std::string, std::string> paths;     // first path of each name
    std::string error;

    std::optional<engine::Vec2> Of(const std::string& nameOrPath) const {
        auto it = centres.find(nameOrPath);
        if (it != centres.end()) return it->second;
        auto p = paths.find(nameOrPath);
        if (p != paths.end()) return centres.at(p->second);
        return std::nullopt;
    }
};

std::string PathOf(const engine::SceneObject& obj) {
    std::string path = obj.name;
    for (const engine::SceneObject* p = obj.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

void Collect(const engine::SceneObject& obj, Layout& layout) {
    const std::string path = PathOf(obj);
    layout.centres[path] = engine::Canvas::CanvasToWindow(engine::CanvasRectOf(obj).Center());
    layout.paths.emplace(obj.name, path);
    for (const auto& child : obj.Children()) Collect(*child, layout);
}

bool LoadScene(TestRuntime& test, const std::string& scene) {
    if (!test.LoadBuildList()) return false;
    int index = test.runtime().scenes->IndexOf(scene);
    if (index < 0) index = std::atoi(scene.c_str());
    if (!test.runtime().scenes->LoadNow(index)) return false;
    test.Frames(3);
    return true;
}

Layout LayoutOf(const std::string& scene) {
    Layout layout;
    engine::RuntimeOptions o;
    o.touch = true;
    TestRuntime test(o);
    if (!LoadScene(test, scene)) {
        layout.error = "cannot build scene " + scene;
        return layout;
    }
    for (const auto& root : test.scene().Roots()) Collect(*root, layout);
    return layout;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The buttons of the name panel's on-screen keyboard that type one letter,
// by letter ("Key A" ... "Key Z").
std::map<char, engine::Button*> LetterKeys(const engine::SceneObject& panel) {
    std::map<char, engine::Button*> keys;
    for (engine::Button* b : panel.GetComponentsInChildren<engine::Button>(true)) {
        const std::string& name = b->Owner().name;
        if (name.size() == 5 && name.rfind("Key ", 0) == 0 && name[4] >= 'A' && name[4] <= 'Z') keys.emplace(name[4], b);
    }
    return keys;
}

// ---------------------------------------------------------------- scripts

// An input script as one device makes it. Keyboard moves use WASD (the
// arrow keys also page the level selection); a pad's A is both "Fire1" and
// "Submit", as its bindings make it; every pad line names the pad.
//
// A script may have a mirror: a test engine fed the same input as it is
// written, so that the way to a button is found from what the game has
// selected at that moment, with the interface's own navigation.
class Script {
public:
    explicit Script(Device d, TestRuntime* m = nullptr) : device(d), mirror(m) {}

    Script& Wait(double seconds) { return Line(seconds, ""); }
    Script& Hold(double seconds, const std::string& input) { return Line(seconds, input); }
    Script& Move(int dx, int dy) {
        static const std::map<std::pair<int, int>, std::string> keys = {
            {{0, 1}, "k=W v=1"}, {{0, -1}, "k=S v=-1"}, {{-1, 0}, "k=A h=-1"}, {{1, 0}, "k=D h=1"}};
        static const std::map<std::pair<int, int>, std::string> pad = {
            {{0, 1}, "v=1"}, {{0, -1}, "v=-1"}, {{-1, 0}, "h=-1"}, {{1, 0}, "h=1"}};
        return Press(device == Device::Pad ? pad.at({dx, dy}) : keys.at({dx, dy}));
    }
    Script& Confirm() { return Press(device == Device::Pad ? "b=Fire1,Submit" : "k=Return b=Submit"); }
    Script& Back() { return Press(device == Device::Pad ? "b=Fire2" : "k=Backspace b=Fire2"); }
    // "Cancel" counts when let go.
    Script& Pause() { return Press(device == Device::Pad ? "b=Cancel" : "k=Escape b=Cancel").Wait(0.3); }
    Script& Type(const std::string& text) { return Line(0.01, "t=" + text).Wait(0.2); }
    Script& Tap(engine::Vec2 at) { return Line(0.1, "tp=" + Point(at)).Wait(0.3); }
    static std::string Point(engine::Vec2 p) { return engine::FormatFloat(p.x) + "," + engine::FormatFloat(p.y); }

    // The moves from what the mirror has selected to the object at `path`
    // (a failure when there is no mirror, nothing selected or no way).
    Script& GoTo(const std::string& path);
    // GoTo, then Confirm.
    Script& Choose(const std::string& path) { return GoTo(path).Confirm(); }

    const std::string& Text() const { return text; }
    double Seconds() const { return seconds; }

private:
    // A press as a player makes one: held for a few frames, then let go.
    Script& Press(const std::string& input) { return Line(0.05, input).Wait(0.2); }
    Script& Line(double s, std::string input) {
        if (device == Device::Pad) input += (input.empty() ? "c=" : " c=") + PAD;
        text += engine::FormatFloat(static_cast<float>(s)) + (input.empty() ? "" : " " + input) + "\n";
        seconds += s;
        if (mirror) Feed(input);
        return *this;
    }
    // The mirror plays up to the script's end, the input held as the game
    // holds a step's (typed text in its first frame only).
    void Feed(const std::string& input) {
        engine::InputFrame frame;
        std::string error;
        if (!engine::InputFrame::FromLine(input, frame, error)) ADD_FAILURE() << "bad script line " << input << ": " << error;
        const long until = std::lround(seconds * 60);
        for (; fed < until; ++fed) {
            mirror->Frames(1, frame);
            frame.text.clear();
        }
    }
    Device device;
    TestRuntime* mirror;
    std::string text;
    double seconds = 0;
    long fed = 0;
};

// Shortest ways over the navigation graph of the scene's top panel.
std::optional<std::vector<std::pair<int, int>>> Route(engine::Scene& scene, engine::Selectable* from, engine::Selectable* to) {
    const engine::ModalPanel* modal = engine::UiSystem::TopModal(scene);
    std::map<engine::Selectable*, std::pair<engine::Selectable*, std::pair<int, int>>> came;
    std::deque<engine::Selectable*> open{from};
    came[from] = {nullptr, {0, 0}};
    while (!open.empty() && !came.count(to)) {
        engine::Selectable* cur = open.front();
        open.pop_front();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (engine::Selectable* next = engine::UiSystem::FindNeighbour(scene, *cur, dx, dy, modal);
                next && !came.count(next)) {
                came[next] = {cur, {dx, dy}};
                open.push_back(next);
            }
    }
    if (!came.count(to)) return std::nullopt;
    std::vector<std::pair<int, int>> moves;
    for (engine::Selectable* c = to; c != from; c = came[c].first) moves.insert(moves.begin(), came[c].second);
    return moves;
}

Script& Script::GoTo(const std::string& path) {
    if (!mirror) {
        ADD_FAILURE() << "no mirror to find the way to " << path;
        return *this;
    }
    engine::SceneObject* obj = mirror->Find(path);
    engine::Selectable* to = obj ? obj->GetComponent<engine::Selectable>() : nullptr;
    engine::Selectable* at = engine::Ui().Selected();
    if (!to || !at) {
        ADD_FAILURE() << (to ? "nothing is selected on the way to " + path : "no selectable " + path) << " in scene "
                      << mirror->scene().Name();
        return *this;
    }
    auto moves = Route(mirror->scene(), at, to);
    if (!moves) {
        ADD_FAILURE() << "no way from " << PathOf(at->Owner()) << " to " << path;
        return *this;
    }
    for (auto [dx, dy] : *moves) Move(dx, dy);
    if (engine::Ui().Selected() != to)
        ADD_FAILURE() << "the moves to " << path << " ended on "
                      << (engine::Ui().Selected() ? PathOf(engine::Ui().Selected()->Owner()) : std::string("nothing"));
    return *this;
}

// A start screen to mirror a stage's script in, with the progress the
// stage starts from.
std::unique_ptr<TestRuntime> Mirror(bool named, int maxLevel) {
    auto test = std::make_unique<TestRuntime>();
    if (named) PlayerPrefsController::SetPlayerName(NAME);
    if (maxLevel > 0) PlayerPrefsController::SetMaxLevel(maxLevel);
    if (!LoadScene(*test, START_SCREEN)) ADD_FAILURE() << "cannot build " << START_SCREEN;
    return test;
}

// Level 2's solution (data/replays/2.script) as each device plays it.
void PlayLevelTwo(Script& s, Device d, const Layout& level) {
    struct Step {
        double seconds;
        bool walk, punch;
    };
    const Step steps[] = {{4.2, true, false}, {0.4, true, true},   {1.5, false, false}, {0.4, true, true},   {1.3, false, false},
                          {0.4, true, true},  {1.0, false, false}, {0.4, true, true},   {0.8, false, false}, {3.5, true, false}};
    // The stick pushed fully right, inside the joystick's rectangle; the punch button.
    const engine::Vec2 stick =
        level.Of("Joystick").value_or(engine::Vec2{}) + engine::Vec2{150.0f * 1280 / engine::Canvas::REFERENCE_WIDTH, 0};
    const engine::Vec2 punch = level.Of("Punch Button").value_or(engine::Vec2{});
    for (const Step& st : steps) {
        std::string input;
        if (d == Device::Keyboard) input = !st.walk ? "" : st.punch ? "k=Right,X h=1 b=Fire1" : "k=Right h=1";
        else if (d == Device::Pad) input = !st.walk ? "" : st.punch ? "h=1 b=Fire1,Submit" : "h=1";
        else input = !st.walk ? "" : "tp=" + Script::Point(stick) + (st.punch ? "," + Script::Point(punch) : "");
        s.Hold(st.seconds, input);
    }
}

// ---------------------------------------------------------------- fixture

class DeviceJourney : public ::testing::TestWithParam<Device> {
protected:
    // The game's log of one run in the shared folder.
    RunResult Play(const std::string& scene, const Script& script, const std::string& extra = "") {
        std::ofstream(home.File("journey.script")) << script.Text();
        return RunBlockfall("--headless --scene '" + scene + "' --home '" + home.Path() + "' --input-script '" +
                                home.File("journey.script") + "'" + (GetParam() == Device::Touch ? " --touch" : "") + " " + extra,
                            300);
    }
    nlohmann::json File(const std::string& name) {
        std::ifstream in(home.File(name));
        return nlohmann::json::parse(in, nullptr, false);
    }
    // What a later stage needs from an earlier one; a stage that failed to
    // store it has been reported already.
    void Ensure(const char* key, const nlohmann::json& value) {
        nlohmann::json prefs = File("prefs.json");
        if (!prefs.is_object()) prefs = nlohmann::json::object();
        if (prefs.contains(key)) return;
        ADD_FAILURE() << "no " << key << " stored on this device; the journey goes on with " << value.dump();
        prefs[key] = value;
        std::ofstream(home.File("prefs.json")) << prefs.dump();
    }
    std::string Language() {
        const nlohmann::json file = File("language.json");
        return file.is_object() ? file.value("language", "") : "";
    }
    static size_t Count(const std::string& out, const std::string& line) {
        size_t n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
        return n;
    }
    // Touches one of a layout's objects; a missing one fails the stage.
    void Tap(Script& s, const Layout& layout, const std::string& nameOrPath) {
        if (auto at = layout.Of(nameOrPath)) s.Tap(*at);
        else ADD_FAILURE() << "no object " << nameOrPath << " to touch";
    }

    TempDirectory home;
};

const std::string KEYBOARD = "Overlay Canvas/Name Entry/Panel/Keyboard/";

// The pad's presses on the on-screen keys of each letter of `name` and then
// on the keyboard's OK, the way found from the mirror's selection.
void PadName(Script& s, const std::string& name) {
    for (char c : Upper(name)) s.Choose(KEYBOARD + "Key " + c);
    s.Choose(KEYBOARD + "Key OK");
}

// Taps on the on-screen keyboard's letter keys, then OK. False (with a
// failure) when the panel has no key for a letter.
bool TapName(Script& s, const std::string& name) {
    engine::RuntimeOptions touch;
    touch.touch = true;
    TestRuntime test(touch);
    if (!LoadScene(test, START_SCREEN)) return false;
    auto* start = test.scene().FindObjectOfType<StartScreenController>();
    auto* entry = test.scene().FindObjectOfType<PanelEnterName>();
    if (!start || !entry || !entry->inputNamePanel || !entry->buttonOK) {
        ADD_FAILURE() << "no name panel on the start screen";
        return false;
    }
    // The keys are there, in their places, once the panel has opened.
    start->StartGame();
    test.Frames(60);
    const auto keys = LetterKeys(*entry->inputNamePanel);
    auto centre = [](const engine::SceneObject& obj) {
        return engine::Canvas::CanvasToWindow(engine::CanvasRectOf(obj).Center());
    };
    for (char c : Upper(name)) {
        auto k = keys.find(c);
        if (k == keys.end()) {
            ADD_FAILURE() << "the name panel has no on-screen key labelled " << c;
            return false;
        }
        s.Tap(centre(k->second->Owner()));
    }
    s.Tap(centre(entry->buttonOK->Owner()));
    return true;
}

const char* NameOf(Device d) { return d == Device::Keyboard ? "Keyboard" : d == Device::Pad ? "Pad" : "Touch"; }

void PrintTo(Device d, std::ostream* os) { *os << NameOf(d); }

TEST_P(DeviceJourney, TheFirstMinutes) {
    const Device device = GetParam();
    const Layout start = LayoutOf(START_SCREEN), level1 = LayoutOf("1"), level2 = LayoutOf("2"), intro = LayoutOf("03_Intro");
    ASSERT_TRUE(start.error.empty() && level1.error.empty() && level2.error.empty() && intro.error.empty());

    {
        SCOPED_TRACE("a name, a new game, the intro skipped, pause, resume, restart, the main menu");
        const bool touch = device == Device::Touch;
        auto mirror = touch ? nullptr : Mirror(false, 0);
        Script s(device, mirror.get());
        s.Wait(0.5);
        if (touch) Tap(s, start, "Start Canvas/New Game");
        else s.Choose("Start Canvas/New Game");
        s.Wait(0.5);
        // The keyboard types into the field, open at once; the pad and the
        // finger use the on-screen keys.
        if (device == Device::Keyboard) s.Type(NAME).Confirm();
        else if (device == Device::Pad) PadName(s, NAME);
        else if (!TapName(s, NAME)) {
            // Without a way to enter the name by touch, the stage goes on
            // with one stored, so what comes after the name is still walked.
            Ensure("PlayerName", {{"text", NAME}});
            s = Script(device);
            s.Wait(0.5);
            Tap(s, start, "Start Canvas/New Game");
        }
        s.Wait(1.5);  // the intro
        if (touch) Tap(s, intro, "Skip Button");
        else s.Back();
        s.Wait(1.5);  // level 1 and its start
        auto pause = [&] {
            if (touch) Tap(s, level1, "Pause Button");
            else s.Pause();
            s.Wait(0.4);
        };
        auto panelButton = [&](const char* name) {
            const std::string path = std::string("Level Frame/Panels/Pause Panel/") + name;
            if (touch) Tap(s, level1, path);
            else s.Choose(path);
        };
        pause();
        panelButton("Resume");
        s.Wait(1);
        pause();
        panelButton("Reload");
        s.Wait(1.5);
        pause();
        panelButton("Main Menu");
        s.Wait(1.5);
        {
            const RunResult r = Play(START_SCREEN, s);
            EXPECT_TRUE(std::regex_search(r.out, std::regex("Loaded scene [0-9]+ \"03_Intro\""))) << r.out;
            EXPECT_EQ(Count(r.out, "Loaded scene 1 \"Level 1\""), 2u) << r.out;  // the restart loads it again
            EXPECT_EQ(Count(r.out, "\"" + START_SCREEN + "\""), 2u) << r.out;    // the main menu
            if (device != Device::Touch) {
                EXPECT_EQ(Count(r.out, "Cancel pressed"), 3u) << r.out;
            }
            const auto prefs = File("prefs.json");
            ASSERT_TRUE(prefs.is_object()) << r.out;
            EXPECT_EQ(Upper(prefs.value("/PlayerName/text"_json_pointer, std::string())), NAME) << r.out;
        }
        Ensure("PlayerName", {{"text", NAME}});
    }

    {
        SCOPED_TRACE("level 2 against a local server, and the record offer taken");
        BestTimeServer server{SECRET};
        ASSERT_TRUE(server.Start());
        UseBestTimeServer(server.Url(), SECRET);
        {
            TestRuntime test;
            GlobalBestTimeConnector::AddTime(2, "Slow Sam", 99.5f, BareLevel(test, 2));
            FinishTransfers(test);
        }
        // The game finds the server through its environment.
        setenv("BLOCKFALL_SERVER", server.Url().c_str(), 1);
        setenv("BLOCKFALL_SECRET", SECRET.c_str(), 1);
        Script s(device);
        s.Wait(0.6);
        PlayLevelTwo(s, device, level2);
        s.Wait(2.5);  // the win; the record panel opens
        if (device == Device::Touch) Tap(s, level2, "Level Frame/Panels/Record Panel/Yes");
        else s.Move(-1, 0).Confirm();  // "Yes" is on the left, whichever answer the panel opens on
        s.Wait(3);
        const RunResult r = Play("2", s);
        unsetenv("BLOCKFALL_SERVER");
        unsetenv("BLOCKFALL_SECRET");
        EXPECT_EQ(Count(r.out, "Global Best Time: Slow Sam;99.5"), 1u) << r.out;
        EXPECT_EQ(Count(r.out, "Loaded scene 3 \"Level 3\""), 1u) << r.out;
        TestRuntime test;
        LevelController& found = BareLevel(test, 2);
        FinishTransfers(test);
        EXPECT_EQ(Upper(found.GetGlobalName()), NAME) << r.out;
        EXPECT_LT(found.GetGlobalTime(), 20.0f);
        GlobalBestTimeConnector::isOnline = false;
        engine::Settings::Replace({});
        Ensure("MaxLevel", {{"int", 2}});
    }

    {
        SCOPED_TRACE("the level selection twice, a level, the main menu, the language changed");
        const bool touch = device == Device::Touch;
        auto mirror = touch ? nullptr : Mirror(true, 2);
        Script s(device, mirror.get());
        s.Wait(0.5);
        if (touch) {
            Tap(s, start, "Start Canvas/Levels");
            s.Wait(1);
            Tap(s, start, "Level Canvas/Back");
            s.Wait(0.5);
            Tap(s, start, "Start Canvas/Levels");
            s.Wait(1);
            Tap(s, start, "Level Canvas/Strip/Page 1/Level 2");
        } else {
            s.Choose("Start Canvas/Levels").Wait(1).Back().Wait(0.5);
            s.Choose("Start Canvas/Levels").Wait(1).Choose("Level Canvas/Strip/Page 1/Level 2");
        }
        s.Wait(2);
        if (touch) {
            Tap(s, level2, "Pause Button");
            s.Wait(0.4);
            Tap(s, level2, "Level Frame/Panels/Pause Panel/Main Menu");
        } else {
            s.Pause().Wait(0.4).Choose("Level Frame/Panels/Pause Panel/Main Menu");
        }
        s.Wait(1.5);
        if (touch) {
            Tap(s, start, "Start Canvas/Options");
            s.Wait(0.5);
            Tap(s, start, "Options Canvas/Panel/Flag DE");
            Tap(s, start, "Options Canvas/Panel/Back");
        } else {
            s.Choose("Start Canvas/Options").Wait(0.5);
            s.Choose("Options Canvas/Panel/Flag DE").Back();
        }
        s.Wait(0.5);
        const RunResult r = Play(START_SCREEN, s);
        EXPECT_EQ(Count(r.out, "Loaded scene 2 \"Level 2\""), 1u) << r.out;
        EXPECT_EQ(Count(r.out, "\"" + START_SCREEN + "\""), 2u) << r.out;
        EXPECT_EQ(Language(), "German") << r.out;
    }

    {
        SCOPED_TRACE("the language changed back, and quit through the confirmation");
        if (Language() != "German") {
            ADD_FAILURE() << "German was not chosen on this device; the journey goes on with it";
            std::ofstream(home.File("language.json")) << R"({"language": "German"})";
        }
        const bool touch = device == Device::Touch;
        auto mirror = touch ? nullptr : Mirror(true, 2);
        Script s(device, mirror.get());
        s.Wait(0.5);
        if (touch) {
            Tap(s, start, "Start Canvas/Options");
            s.Wait(0.5);
            Tap(s, start, "Options Canvas/Panel/Flag EN");
            Tap(s, start, "Options Canvas/Panel/Back");
            s.Wait(0.5);
            Tap(s, start, "Start Canvas/Quit");
            s.Wait(0.5);
            Tap(s, start, "Overlay Canvas/Confirm/Panel/Yes");
        } else {
            s.Choose("Start Canvas/Options").Wait(0.5);
            s.Choose("Options Canvas/Panel/Flag EN").Back();
            s.Wait(0.5);
            s.Choose("Start Canvas/Quit").Wait(0.5);  // the confirmation opens on No
            s.Choose("Overlay Canvas/Confirm/Panel/Yes");
        }
        const double quitBy = s.Seconds() + 0.5;
        s.Wait(3);  // a game that did not quit plays on
        const RunResult r = Play(START_SCREEN, s, "--record '" + home.File("quit.replay") + "'");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(Language(), "English") << r.out;
        const std::string replay = ReadWholeFile(home.File("quit.replay"));
        size_t frames = 0;
        for (size_t at = replay.find("\n0.016666668"); at != std::string::npos; at = replay.find("\n0.016666668", at + 1))
            ++frames;
        EXPECT_GT(frames, 0u) << r.out;
        EXPECT_LT(frames, static_cast<size_t>(quitBy * 60)) << "the game did not quit\n" << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Alone, DeviceJourney, ::testing::Values(Device::Keyboard, Device::Pad, Device::Touch),
                         [](const ::testing::TestParamInfo<Device>& info) { return std::string(NameOf(info.param)); });

}  // namespace
