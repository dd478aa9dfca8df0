/*
 * Drives InputSystem with hand-made SDL events, one frame at a time, and checks what it then
 * reports for axes, buttons, keys, mouse, text, touches and pads. A frame starts with BeginFrame,
 * then takes its events through HandleEvent or a ready frame through Inject, and is read after
 * that. Capture turns the state into an InputFrame, whose ToLine and FromLine carry it as one line
 * of text that a second InputSystem can replay. The bindings tests load small JSON files from a
 * scratch directory and look for their faults in Log, which is shared by the tests and so cleared
 * before each one.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

using engine::InputBindings;
using engine::InputFrame;
using engine::InputSystem;
using engine::Log;

namespace {

// The order counts: HeldButtons and the read-back strings list names in this order, so pad A is
// expected as Fire1, Submit and not the other way round.
const std::vector<std::string> BUTTONS = {"Fire1",  "Fire2",   "Fire3",       "Cancel",
                                          "Submit", "Restart", "Left Bumper", "Right Bumper"};

// Both the key code and the scancode are filled, so the event is complete whichever of them the
// receiver looks at. The repeat field stays 0, so a second press of a held key can be told from a
// new one only by the state kept so far.
SDL_Event Key(const std::string& name, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
    e.key.keysym.scancode = SDL_GetScancodeFromName(name.c_str());
    return e;
}

// The button goes by SDL's mapping names, such as "a", "dpleft" or "leftshoulder". The pad number
// is an instance id that no opened device stands behind, so the tests rely on events being taken
// from a pad that was never announced.
SDL_Event PadButton(const std::string& button, bool down, int pad = 7) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(SDL_GameControllerGetButtonFromString(button.c_str()));
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The value runs from -1 to 1 and must stay in that range, since it is scaled to a 16-bit integer.
SDL_Event PadAxis(const std::string& axis, float value, int pad = 7) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(SDL_GameControllerGetAxisFromString(axis.c_str()));
    // The cast cuts off the fraction: 0.3 becomes 9830. -1 becomes -32767, one short of the lowest
    // value the type can hold.
    e.caxis.value = static_cast<Sint16>(value * 32767);
    return e;
}

// Position and movement are independent here, so a test has to pass values that fit together. As
// in SDL, y grows downwards.
SDL_Event MouseMotion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// Takes SDL's button number, which is not the one the reads use: SDL_BUTTON_LEFT is read as button
// 0 and SDL_BUTTON_RIGHT as button 1.
SDL_Event MouseButton(int sdlButton, bool down, int x = 10, int y = 20) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(sdlButton);
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL's text field is a small fixed array, so snprintf cuts longer text to fit and keeps the
// closing zero.
SDL_Event Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return e;
}

// Text an input method is still composing. It is reported apart from typed text until a text input
// event commits it.
SDL_Event Editing(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::snprintf(e.edit.text, sizeof e.edit.text, "%s", text);
    return e;
}

// A finger at (x, y) in 0..1 of the window (no window here: 1280x720 is assumed).
SDL_Event Finger(Uint32 type, int id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // The id ties the down, motion and up events of one finger together, so a test must use the
    // same one for the whole touch.
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Collects in the order of BUTTONS, so the result can be compared with an expected list directly.
std::vector<std::string> HeldButtons(InputSystem& in) {
    std::vector<std::string> held;
    for (auto& b : BUTTONS)
        if (in.GetButton(b)) held.push_back(b);
    return held;
}

// The process id in the name keeps test processes that run at the same time out of each other's
// files. Calling it again is fine, as create_directories accepts a directory that exists.
std::filesystem::path ScratchDir() {
    auto dir = std::filesystem::temp_directory_path() / ("input-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string WriteFile(const std::string& name, const std::string& text) {
    auto path = ScratchDir() / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller opens the path.
    std::ofstream(path) << text;
    return path.string();
}

// GoogleTest builds a new fixture for each test, so input starts with nothing held and its initial
// bindings. Log outlives the fixture and has to be emptied by hand.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }
    InputSystem input;
};

}  // namespace

// Checks the bindings an InputSystem starts with, as no file is loaded. Keys of opposite
// directions add up to 0, while two keys of the same direction count once: A with Left gives -1,
// not -2.
TEST_F(InputTest, KeyboardDrivesTheShippedAxesAndButtons) {
    struct Case {
        std::vector<std::string> keys;
        float horizontal, vertical;
        std::vector<std::string> buttons;
    };
    const std::vector<Case> cases = {
        {{}, 0, 0, {}},
        {{"Left"}, -1, 0, {}},
        {{"A"}, -1, 0, {}},
        {{"Right"}, 1, 0, {}},
        {{"D"}, 1, 0, {}},
        {{"Left", "Right"}, 0, 0, {}},  // opposite keys cancel
        {{"A", "Left"}, -1, 0, {}},
        {{"Up"}, 0, 1, {}},
        {{"W"}, 0, 1, {}},
        {{"Down"}, 0, -1, {}},
        {{"S", "Right"}, 1, -1, {}},
        {{"X"}, 0, 0, {"Fire1"}},
        {{"Left Ctrl"}, 0, 0, {"Fire1"}},
        {{"J"}, 0, 0, {"Fire1"}},
        {{"C"}, 0, 0, {"Fire3"}},
        {{"Left Shift"}, 0, 0, {"Fire3"}},
        {{"K"}, 0, 0, {"Fire3"}},
        {{"Backspace"}, 0, 0, {"Fire2"}},
        {{"Escape"}, 0, 0, {"Cancel"}},
        {{"Return"}, 0, 0, {"Submit"}},
        {{"Keypad Enter"}, 0, 0, {"Submit"}},
        {{"X", "C", "Left"}, -1, 0, {"Fire1", "Fire3"}},
        {{"R", "Space", "Y"}, 0, 0, {}},  // Restart is gamepad only
    };
    for (const auto& c : cases) {
        // A system of its own for each case, so that keys held by one case do not leak into the
        // next; the cases send no releases.
        InputSystem in;
        in.BeginFrame();
        for (auto& k : c.keys) in.HandleEvent(Key(k, true));
        std::string where = "keys:";
        for (auto& k : c.keys) where += " " + k;
        EXPECT_EQ(in.GetAxisRaw("Horizontal"), c.horizontal) << where;
        EXPECT_EQ(in.GetAxisRaw("Vertical"), c.vertical) << where;
        EXPECT_EQ(HeldButtons(in), c.buttons) << where;
        // A key can be read by its name whether or not a button or axis uses it, as Space shows.
        for (auto& k : c.keys) EXPECT_TRUE(in.GetKey(k)) << k;
    }
}

// Stick values are turned into whole steps: 0.15 lies in the dead zone and reads 0, 0.3 lies
// outside and reads 1. The first source that gives a direction wins, in the order keys, d-pad,
// stick, so the right d-pad button with the stick at -0.9 reads 1. Two sticks pushed the same way
// still read 1.
TEST_F(InputTest, ControllerDrivesTheShippedAxesAndButtons) {
    struct Case {
        std::vector<SDL_Event> events;
        float horizontal, vertical;
        std::vector<std::string> buttons;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{PadAxis("leftx", 0.15f)}, 0, 0, {}, "stick inside the dead zone"},
        {{PadAxis("leftx", 0.3f)}, 1, 0, {}, "stick right snaps to 1"},
        {{PadAxis("leftx", -0.3f)}, -1, 0, {}, "stick left snaps to -1"},
        {{PadAxis("lefty", -0.9f)}, 0, 1, {}, "stick up (SDL's negative y) is +1"},
        {{PadAxis("lefty", 0.9f)}, 0, -1, {}, "stick down"},
        {{PadAxis("leftx", 0.9f), PadAxis("leftx", 0.0f)}, 0, 0, {}, "stick back to the middle"},
        {{PadButton("dpleft", true)}, -1, 0, {}, "d-pad left"},
        {{PadButton("dpup", true)}, 0, 1, {}, "d-pad up"},
        {{PadButton("dpright", true), PadAxis("leftx", -0.9f)}, 1, 0, {}, "d-pad before the stick"},
        {{Key("Left", true), PadAxis("leftx", 0.9f)}, -1, 0, {}, "keys before the controller"},
        {{PadAxis("leftx", 0.9f, 1), PadAxis("leftx", 0.9f, 2)}, 1, 0, {}, "two controllers"},
        {{PadButton("a", true)}, 0, 0, {"Fire1", "Submit"}, "A punches and submits"},
        {{PadButton("x", true)}, 0, 0, {"Fire3"}, "X shifts"},
        {{PadButton("b", true)}, 0, 0, {"Fire2"}, "B"},
        {{PadButton("start", true)}, 0, 0, {"Cancel"}, "Start"},
        {{PadButton("y", true)}, 0, 0, {"Restart"}, "Y"},
        {{PadButton("leftshoulder", true)}, 0, 0, {"Left Bumper"}, "left shoulder"},
        {{PadButton("rightshoulder", true)}, 0, 0, {"Right Bumper"}, "right shoulder"},
        {{PadButton("a", true), PadButton("a", false)}, 0, 0, {"Fire1", "Submit"}, "a tap stays for its frame"},
    };
    for (const auto& c : cases) {
        InputSystem in;
        in.BeginFrame();
        // The events go in as listed within a single frame. For an axis the last value counts, so
        // 0.9 followed by 0 reads as the middle, whereas a button pressed and let go still reads
        // as held.
        for (auto& e : c.events) in.HandleEvent(e);
        EXPECT_EQ(in.GetAxisRaw("Horizontal"), c.horizontal) << c.what;
        EXPECT_EQ(in.GetAxisRaw("Vertical"), c.vertical) << c.what;
        EXPECT_EQ(HeldButtons(in), c.buttons) << c.what;
    }
}

// A driver that holds devices by name (the explorer) gets the same frame as
// the live keyboard and pad in that state.
TEST_F(InputTest, FrameOfHeldDevicesIsWhatTheLiveDevicesGive) {
    // The three parts of held are keys, pad buttons and stick axes, by the same names that the
    // event helpers take.
    struct Case {
        engine::DeviceState held;
        std::vector<SDL_Event> events;
        const char* what;
    };
    // The last case has no events: names that nobody knows must give the same frame as untouched
    // devices, rather than an error.
    const std::vector<Case> cases = {
        {{{"Return"}, {}, {}}, {Key("Return", true)}, "Enter"},
        {{{"Left", "X"}, {}, {}}, {Key("Left", true), Key("X", true)}, "walk left and punch"},
        {{{"A", "D"}, {}, {}}, {Key("A", true), Key("D", true)}, "both ways at once"},
        {{{"Left Shift", "Escape"}, {}, {}}, {Key("Left Shift", true), Key("Escape", true)}, "named keys"},
        {{{}, {"a"}, {}}, {PadButton("a", true)}, "pad A"},
        {{{}, {"start", "dpup"}, {}}, {PadButton("start", true), PadButton("dpup", true)}, "start and d-pad"},
        {{{}, {"dpright"}, {{"leftx", -0.9f}}}, {PadButton("dpright", true), PadAxis("leftx", -0.9f)}, "d-pad before the stick"},
        {{{}, {}, {{"lefty", -0.5f}}}, {PadAxis("lefty", -0.5f)}, "stick up"},
        {{{}, {}, {{"leftx", 0.1f}}}, {PadAxis("leftx", 0.1f)}, "stick in the dead zone"},
        {{{"Right"}, {"dpleft"}, {}}, {Key("Right", true), PadButton("dpleft", true)}, "keys before the pad"},
        {{{"No Such Key"}, {"nosuchbutton"}, {{"nosuchaxis", 1}}}, {}, "unknown names hold nothing"},
    };
    for (const auto& c : cases) {
        InputSystem live;
        live.BeginFrame();
        for (auto& e : c.events) live.HandleEvent(e);
        // FrameOf gets the bindings of the live system, so both sides map devices to buttons and
        // axes by the same rules and any difference comes from the way the frame was made.
        const engine::InputFrame made = engine::FrameOf(live.Bindings(), c.held), seen = live.Capture();
        EXPECT_EQ(made.keys, seen.keys) << c.what;
        EXPECT_EQ(made.buttons, seen.buttons) << c.what;
        EXPECT_EQ(made.axes, seen.axes) << c.what;
    }
}

// All steps run on one system, so each expectation depends on the frames before it. Fire1 has
// several keys and counts as one button: it goes down with the first key and up when none of them
// is held.
TEST_F(InputTest, HeldPressedAndReleasedAcrossFrames) {
    struct Step {
        std::vector<SDL_Event> events;
        bool held, down, up;
    };
    // A tap of J within frame 6 reads as held and down there, and its up comes in frame 7, which
    // has no events of its own. In frame 8 X is let go while J is still down, so Fire1 stays held
    // until J's release in frame 9.
    const std::vector<Step> steps = {
        {{}, false, false, false},
        {{Key("X", true)}, true, true, false},
        {{}, true, false, false},
        {{Key("X", true)}, true, false, false},  // a repeat of a held key
        {{Key("X", false)}, false, false, true},
        {{}, false, false, false},
        {{Key("J", true), Key("J", false)}, true, true, false},  // a tap between two frames
        {{}, false, false, true},
        {{Key("X", true), Key("J", true), Key("X", false)}, true, true, false},
        {{Key("J", false)}, false, false, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // Has to come before the frame's events: down and up are told by comparison with the frame
        // before, and this call is what moves on to a new one.
        input.BeginFrame();
        for (auto& e : steps[i].events) input.HandleEvent(e);
        EXPECT_EQ(input.GetButton("Fire1"), steps[i].held) << "frame " << i;
        EXPECT_EQ(input.GetButtonDown("Fire1"), steps[i].down) << "frame " << i;
        EXPECT_EQ(input.GetButtonUp("Fire1"), steps[i].up) << "frame " << i;
    }

    // Keys by name follow the same rules, in any case.
    input.BeginFrame();
    input.HandleEvent(Key("R", true));
    // The names r and R mean the same key, here and in the checks that follow.
    EXPECT_TRUE(input.GetKey("r"));
    EXPECT_TRUE(input.GetKeyDown("R"));
    EXPECT_TRUE(input.AnyKeyDown());
    input.BeginFrame();
    EXPECT_TRUE(input.GetKey("R"));
    EXPECT_FALSE(input.GetKeyDown("R"));
    EXPECT_FALSE(input.AnyKeyDown());
    input.HandleEvent(Key("R", false));
    // R was pressed in an earlier frame, so its release shows at once. Only a press and release
    // within the same frame put the up off to the next.
    EXPECT_TRUE(input.GetKeyUp("R"));
    EXPECT_FALSE(input.GetKey("R"));
}

// Separates what lasts from what belongs to one frame: the pointer's position and held buttons
// carry over, while movement, typed text and the down state are gone after the next BeginFrame.
TEST_F(InputTest, MouseTextAndControllersPerFrame) {
    input.BeginFrame();
    input.HandleEvent(MouseMotion(100, 50, 3, -2));
    // Movement adds up over the events of a frame: 3 + 4 gives 7 across. Upwards it is 2 + 5 = 7,
    // since SDL's negative y is turned round.
    input.HandleEvent(MouseMotion(104, 45, 4, -5));
    input.HandleEvent(MouseButton(SDL_BUTTON_LEFT, true, 104, 45));
    input.HandleEvent(MouseButton(SDL_BUTTON_RIGHT, true, 104, 45));
    input.HandleEvent(Text("Ad"));
    // The bytes are a two-byte UTF-8 letter. Text events of one frame are joined in order, so "Ad"
    // and "a \xc3\xa9" read as one string.
    input.HandleEvent(Text("a \xc3\xa9"));
    EXPECT_EQ(input.GetMouseAxis("Mouse X"), 7);
    EXPECT_EQ(input.GetMouseAxis("Mouse Y"), 7);  // upwards is positive
    EXPECT_EQ(input.MousePosition(), engine::Vec2(104, 45));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(1));
    EXPECT_FALSE(input.GetMouseButton(2));
    // No key was touched in this frame; a mouse button going down is enough for AnyKeyDown.
    EXPECT_TRUE(input.AnyKeyDown());
    EXPECT_EQ(input.TextTyped(), "Ada \xc3\xa9");

    input.BeginFrame();
    EXPECT_EQ(input.GetMouseAxis("Mouse X"), 0);
    EXPECT_EQ(input.MousePosition(), engine::Vec2(104, 45));
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.TextTyped(), "");
    input.HandleEvent(MouseButton(SDL_BUTTON_LEFT, false));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_TRUE(input.JoystickNames().empty());
}

// A pad that is pulled out sends no button releases of its own here, so its removal has to let go
// of its buttons and centre its stick. Otherwise Fire1 would stay held for good.
TEST_F(InputTest, ARemovedControllerReleasesItsButtons) {
    input.BeginFrame();
    input.HandleEvent(PadButton("a", true, 3));
    input.HandleEvent(PadAxis("leftx", 1, 3));
    // Moves the press into an earlier frame. A press let go within its own frame keeps reading as
    // held until that frame ends, which would blur the checks below.
    input.BeginFrame();
    ASSERT_TRUE(input.GetButton("Fire1"));
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal SDL puts the instance id in this field, the same number that the pad's button
    // and axis events carry.
    removed.cdevice.which = 3;
    input.HandleEvent(removed);
    EXPECT_FALSE(input.GetButton("Fire1"));
    EXPECT_TRUE(input.GetButtonUp("Fire1"));
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0);
}

// A game asks for the same names frame after frame, so a wrong one must not fill the log. The
// warning is tied to the name and not to the call: Jump is asked for six times, through two
// methods, and is logged once.
TEST_F(InputTest, UnknownNamesWarnOnceAndReadAsNothing) {
    for (int frame = 0; frame < 3; ++frame) {
        input.BeginFrame();
        EXPECT_FALSE(input.GetButton("Jump"));
        EXPECT_FALSE(input.GetButtonDown("Jump"));
        EXPECT_EQ(input.GetAxisRaw("Sideways"), 0);
        EXPECT_FALSE(input.GetKeyDown("NoSuchKey"));
        EXPECT_EQ(input.GetMouseAxis("Mouse Z"), 0);
    }
    EXPECT_EQ(Log::Count("Unknown input button \"Jump\""), 1);
    EXPECT_EQ(Log::Count("Unknown input axis \"Sideways\""), 1);
    EXPECT_EQ(Log::Count("Unknown input key \"NoSuchKey\""), 1);
    EXPECT_EQ(Log::Count("Unknown input mouse axis \"Mouse Z\""), 1);
    // Four names, four lines: this also catches a warning worded differently from those counted
    // above.
    EXPECT_EQ(Log::Lines().size(), 4u);
}

// Keeps two copies of the same bindings in step. A change to the built-in defaults has to be made
// in input.json as well, and the other way round.
TEST_F(InputTest, TheShippedBindingsFileMatchesTheBuiltInDefaults) {
    std::string path = BLOCKFALL_DATA_DIR "/input.json";
    // The failure message shows the last log line. The check for an empty log is needed because
    // back() on an empty vector is undefined.
    ASSERT_TRUE(input.LoadBindings(path)) << (Log::Lines().empty() ? "" : Log::Lines().back());
    EXPECT_TRUE(input.Bindings() == InputBindings::Defaults());
    EXPECT_TRUE(Log::Lines().empty());
}

// Loading replaces the whole set and does not merge with it. The axis leaves out its pad fields,
// which are optional, and key names are accepted in lower case.
TEST_F(InputTest, ABindingsFileRebindsByName) {
    std::string path = WriteFile("custom.json", R"({
      "axes": { "Look": { "negative": ["Q"], "positive": ["E"] } },
      "buttons": { "Jump": { "keys": ["space"], "pad": ["a"] } }
    })");
    ASSERT_TRUE(input.LoadBindings(path));
    input.BeginFrame();
    input.HandleEvent(Key("Space", true));
    input.HandleEvent(Key("Q", true));
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    EXPECT_EQ(input.GetAxisRaw("Look"), -1);
    EXPECT_FALSE(input.GetButton("Fire1"));  // the shipped names are gone
}

// A failed load must change nothing and must explain itself in one line that starts with the path.
// Faults in the JSON syntax are given as line and column; faults in its content as the path of the
// field within the document.
TEST_F(InputTest, BadBindingFilesLogOneLineAndKeepTheBindingsInUse) {
    struct Case {
        std::string text;
        std::string error;  // after "PATH"
    };
    // In the nesting case 43 characters come before the first bracket and three objects are
    // already open, so the 62nd bracket is level 65 and sits in column 105. In "Left~1Right" the
    // ~1 is the JSON Pointer escape for a slash within a name, which would otherwise look like one
    // more level.
    const std::vector<Case> cases = {
        {"{\n  \"axes\": {},\n  \"buttons\": {\n", ":4:1: "},
        {"{ \"axes\": {} \"buttons\": {} }", ":1:22: "},  // the end of the unexpected token
        {R"({"axes": {}})", ": /: missing field \"buttons\""},
        {R"({"buttons": {}})", ": /: missing field \"axes\""},
        {R"([1, 2])", ": /: expected an object with \"axes\" and \"buttons\""},
        {R"({"axes": {}, "buttons": {"Fire1": {"keys": ["Ctrl"]}}})", ": /buttons/Fire1/keys/0: unknown key name \"Ctrl\""},
        {R"({"axes": {}, "buttons": {"Fire1": {"pad": ["a"]}}})", ": /buttons/Fire1: missing field \"keys\""},
        {R"({"axes": {}, "buttons": {"Fire1": {"key": ["X"], "keys": []}}})", ": /buttons/Fire1/key: unknown field \"key\""},
        {R"({"axes": {}, "buttons": {"Fire1": {"keys": [], "pad": ["z"]}}})",
         ": /buttons/Fire1/pad/0: unknown controller button \"z\""},
        {R"({"axes": {}, "buttons": {"Fire1": {"keys": "X"}}})", ": /buttons/Fire1/keys: expected a list of names"},
        {R"({"axes": {"Horizontal": {"negative": ["Left"]}}, "buttons": {}})", ": /axes/Horizontal: missing field \"positive\""},
        {R"({"axes": {"Horizontal": {"negative": [], "positive": [], "deadZone": 1.5}}, "buttons": {}})",
         ": /axes/Horizontal/deadZone: expected a number from 0 to below 1"},
        {R"({"axes": {"Horizontal": {"negative": [], "positive": [], "padAxis": "leftz"}}, "buttons": {}})",
         ": /axes/Horizontal/padAxis: unknown controller axis \"leftz\""},
        {R"({"axes": {}, "buttons": {"Left/Right": {"keys": [7]}}})", ": /buttons/Left~1Right/keys/0: expected a name"},
        {R"({"axes": {"Horizontal": {"negative": [], "positive": [], "deadZone": 1e999}}, "buttons": {}})",
         ":1:70: number out of range"},
        {R"({"axes": {}, "buttons": {"Fire1": {"keys": )" + std::string(80, '[') + "}}}",
         ":1:105: nested more than 64 levels deep"},
        // A name holding a line break is written escaped: the fault stays one line.
        {R"({"axes": {}, "buttons": {"Fire1": {"keys": [], "pa\nd": ["a"]}}})",
         ": /buttons/Fire1/pa\\nd: unknown field \"pa\\nd\""},
    };
    // These bindings differ from the defaults on purpose: only so can the test tell bindings that
    // were kept from a fall back to the defaults.
    std::string good = WriteFile("good.json", R"({"axes": {}, "buttons": {"Jump": {"keys": ["Space"]}}})");
    ASSERT_TRUE(input.LoadBindings(good));
    const InputBindings inUse = input.Bindings();
    for (size_t i = 0; i < cases.size(); ++i) {
        Log::Clear();
        std::string path = WriteFile("bad" + std::to_string(i) + ".json", cases[i].text);
        EXPECT_FALSE(input.LoadBindings(path)) << cases[i].text;
        // Stops the test when there is no line, as the checks below read the first one.
        ASSERT_EQ(Log::Lines().size(), 1u) << cases[i].text;
        // With 0 as its second argument rfind looks at the start of the string only, so this asks
        // whether the line begins with the path and the error. More text may follow, such as a
        // parser's own message.
        EXPECT_EQ(Log::Lines()[0].rfind(path + cases[i].error, 0), 0u) << Log::Lines()[0];
        EXPECT_EQ(Log::Lines()[0].find('\n'), std::string::npos) << Log::Lines()[0];
        EXPECT_TRUE(input.Bindings() == inUse) << cases[i].text;
    }

    Log::Clear();
    std::string missing = (ScratchDir() / "absent.json").string();
    EXPECT_FALSE(input.LoadBindings(missing));
    // Compares the whole log, so an unreadable file gives exactly this line and nothing else.
    EXPECT_EQ(Log::Lines(), std::vector<std::string>{missing + ": cannot read the input bindings"});
}

// A frame written as a line must read back equal, whatever its text holds. The cases are a plain
// frame, one with all kinds of fields filled, and an empty one.
TEST_F(InputTest, FrameLinesRoundTrip) {
    InputFrame plain;
    plain.axes = {{"Horizontal", -1}};
    plain.buttons = {"Fire1", "Fire3"};
    plain.keys = {"R"};
    // The axes h and v, the movement m and the position p are written even when they are zero,
    // while empty fields such as the text or the touches are left out.
    EXPECT_EQ(plain.ToLine(), "h=-1 v=0 b=Fire1,Fire3 k=R m=0,0 p=0,0");

    InputFrame busy;
    busy.axes = {{"Horizontal", 1}, {"Vertical", -1}, {"Look:Up", 0.5f}};
    busy.buttons = {"Left Bumper", "Submit"};
    // A comma and an equals sign are names of keys and also separators of the line, so they must
    // be escaped, like the space in "Left Ctrl".
    busy.keys = {",", "=", "Left Ctrl", "Space"};
    busy.mouseDelta = {-3.5f, 0.25f};
    busy.mousePosition = {640, 359.5f};
    busy.mouseButtons = {0, 2};
    // Holds the characters that have a meaning in the line, the space, comma, equals sign, percent
    // sign and colon, along with a UTF-8 letter.
    busy.text = "a b,c=d%e:\xc3\xa9";
    busy.touches = {{10, 20.5f}, {300, 40}};
    busy.composition = "\xd0\xba\xd0\xb0";
    busy.paste = "Ada Lovelace";
    busy.controllers = {"Xbox 360 Controller", "PS4, wired"};
    std::sort(busy.keys.begin(), busy.keys.end());
    // Moves the PS4 name in front; the keys above are in order already.
    std::sort(busy.controllers.begin(), busy.controllers.end());

    const InputFrame empty;
    for (const InputFrame* f : std::vector<const InputFrame*>{&plain, &busy, &empty}) {
        std::string line = f->ToLine();
        // A recording keeps one frame to a line, so a frame must not bring a line break of its
        // own, nor a tab.
        EXPECT_EQ(line.find_first_of("\t\n"), std::string::npos);
        InputFrame back;
        std::string error;
        ASSERT_TRUE(InputFrame::FromLine(line, back, error)) << line << ": " << error;
        EXPECT_TRUE(back == *f) << line << " read back as " << back.ToLine();
    }

    // What the system captured from events reads back the same.
    input.BeginFrame();
    for (auto& e : {Key("Left Ctrl", true), Key("Left", true), MouseMotion(5, 6, 1, 1), Text("x y")}) input.HandleEvent(e);
    InputFrame captured = input.Capture();
    InputFrame back;
    std::string error;
    ASSERT_TRUE(InputFrame::FromLine(captured.ToLine(), back, error)) << error;
    EXPECT_TRUE(back == captured) << captured.ToLine();

    // Fields may come in any order and in any case of key names.
    ASSERT_TRUE(InputFrame::FromLine("  k=left%20ctrl,r   h=1 ", back, error)) << error;
    // The %20 is read as a space, and both names come back in their proper spelling although the
    // line has them in lower case.
    EXPECT_EQ(back.keys, (std::vector<std::string>{"Left Ctrl", "R"}));
    EXPECT_EQ(back.axes.at("Horizontal"), 1);
}

// A recording copies the line of a frame that writes the same as the last:
// the quick comparison must agree with the lines themselves, down to the
// sign of a zero.
TEST_F(InputTest, FramesWriteTheSameLineExactlyWhenTheirLinesAgree) {
    InputFrame base;
    // The zero is there for the negative zero case: 0 and -0 compare equal as numbers, yet their
    // text may differ.
    base.axes = {{"Horizontal", 0}, {"Vertical", 1}};
    base.buttons = {"Fire1"};
    base.mousePosition = {10, 20};
    base.touches = {{1, 2}};
    struct Case {
        const char* what;
        std::function<void(InputFrame&)> change;
    } cases[] = {
        {"nothing", [](InputFrame&) {}},
        {"an axis value", [](InputFrame& f) { f.axes["Vertical"] = 0.5f; }},
        {"a zero axis turned negative zero", [](InputFrame& f) { f.axes["Horizontal"] = -0.0f; }},
        {"an axis more", [](InputFrame& f) { f.axes["Look"] = 0; }},
        {"an axis of another name",
         [](InputFrame& f) {
             // As many axes as the base and the same values, so a comparison that looks at counts
             // and values but not at names would miss it.
             f.axes = {{"Horizontal", 0}, {"Other", 1}};
         }},
        {"a button", [](InputFrame& f) { f.buttons.push_back("Fire3"); }},
        {"a key", [](InputFrame& f) { f.keys = {"R"}; }},
        {"the mouse moved",
         [](InputFrame& f) {
             // Equal to the base's movement when compared as numbers; whether it counts as a
             // change is left to what ToLine writes.
             f.mouseDelta = {-0.0f, 0};
         }},
        {"the pointer", [](InputFrame& f) { f.mousePosition.y = 21; }},
        {"a mouse button", [](InputFrame& f) { f.mouseButtons = {1}; }},
        {"typed text", [](InputFrame& f) { f.text = "a"; }},
        {"a finger moved", [](InputFrame& f) { f.touches[0].x = 1.5f; }},
        {"a finger more",
         [](InputFrame& f) {
             f.touches.push_back({3, 4});
         }},
        {"composition", [](InputFrame& f) { f.composition = "k"; }},
        {"a paste", [](InputFrame& f) { f.paste = "p"; }},
        {"a controller", [](InputFrame& f) { f.controllers = {""}; }},
    };
    for (const Case& c : cases) {
        InputFrame other = base;
        c.change(other);
        // The lines themselves are the measure, so no case states an expected result. If the
        // format changes, WritesSameLine has to follow it.
        const bool same = base.ToLine() == other.ToLine();
        EXPECT_EQ(base.WritesSameLine(other), same) << c.what << ": " << other.ToLine();
        // The answer must not depend on which frame is asked, so a loop over one side's axes or
        // touches alone is not enough.
        EXPECT_EQ(other.WritesSameLine(base), same) << c.what;
    }
}

// FromLine works on all or nothing: on a fault it returns false, names the field in the error and
// leaves the caller's frame as it was.
TEST_F(InputTest, MalformedFrameLinesAreRejected) {
    struct Case {
        std::string line, error;
    };
    // The nan case needs care, because every comparison with it is false: a check that merely
    // rejects values below -1 or above 1 would let it pass. A field given twice is an error too,
    // rather than the last one winning.
    const std::vector<Case> cases = {
        {"h=2", "field \"h\": expected a number from -1 to 1 in \"2\""},
        {"v=up", "field \"v\": expected a number from -1 to 1 in \"up\""},
        {"h=nan", "field \"h\": expected a number from -1 to 1 in \"nan\""},
        {"h=1 h=0", "field \"h\" given twice"},
        {"x=1", "unknown field \"x\""},
        {"h", "expected field=value, got \"h\""},
        {"k=Foo", "field \"k\": unknown key name \"Foo\""},
        {"b=Fire1,,Fire3", "field \"b\": bad button name in \"Fire1,,Fire3\""},
        {"m=1", "field \"m\": expected X,Y in \"1\""},
        {"p=1,2,3", "field \"p\": expected X,Y in \"1,2,3\""},
        {"mb=5", "field \"mb\": expected mouse buttons 0 to 4 in \"5\""},
        {"t=%zz", "field \"t\": bad escape in \"%zz\""},
        {"t=%4", "field \"t\": bad escape in \"%4\""},
        {"a=Look", "field \"a\": expected NAME:VALUE items with values from -1 to 1 in \"Look\""},
        {"tp=1,2,3", "field \"tp\": expected X,Y pairs in \"1,2,3\""},
        {"ime=%zz", "field \"ime\": bad escape in \"%zz\""},
        {"paste=%4", "field \"paste\": bad escape in \"%4\""},
    };
    for (const auto& c : cases) {
        InputFrame f;
        // A mark to find again after the failed read; if the frame were cleared or partly filled,
        // it would be gone.
        f.keys = {"Untouched"};
        std::string error;
        EXPECT_FALSE(InputFrame::FromLine(c.line, f, error)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
        EXPECT_EQ(f.keys, std::vector<std::string>{"Untouched"}) << c.line;
    }
}

// An injected frame gives only what is held; down and up are worked out against the frame before,
// just as for live events.
TEST_F(InputTest, InjectedFramesDriveDownAndUpAndMuteEvents) {
    struct Step {
        std::string line;
        bool fire1, fire1Down, fire1Up, rDown, anyDown;
    };
    // Fire1 is down in the second frame, merely held in the third, and up in the fourth, whose
    // line no longer names it. R is held through all three and so is down just once. An empty line
    // is a valid frame with nothing held.
    const std::vector<Step> steps = {
        {"h=0 v=0", false, false, false, false, false},    {"b=Fire1 k=R", true, true, false, true, true},
        {"b=Fire1 k=R", true, false, false, false, false}, {"k=R", false, false, true, false, false},
        {"mb=0", false, false, false, false, true},        {"", false, false, false, false, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        InputFrame f;
        std::string error;
        ASSERT_TRUE(InputFrame::FromLine(steps[i].line, f, error)) << error;
        input.BeginFrame();
        input.Inject(f);
        // X is bound to Fire1, so in the steps that expect Fire1 to be off this event would show
        // at once if it were let through. It keeps a real keyboard from disturbing a replay.
        input.HandleEvent(Key("X", true));  // ignored once injected
        EXPECT_EQ(input.GetButton("Fire1"), steps[i].fire1) << steps[i].line;
        EXPECT_EQ(input.GetButtonDown("Fire1"), steps[i].fire1Down) << steps[i].line;
        EXPECT_EQ(input.GetButtonUp("Fire1"), steps[i].fire1Up) << steps[i].line;
        EXPECT_EQ(input.GetKeyDown("R"), steps[i].rDown) << steps[i].line;
        EXPECT_EQ(input.AnyKeyDown(), steps[i].anyDown) << steps[i].line;
    }
    InputFrame f;
    std::string error;
    ASSERT_TRUE(InputFrame::FromLine("h=-1 m=4,-2 t=hi c=Pad%20One", f, error)) << error;
    input.BeginFrame();
    input.Inject(f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1);
    // The line gives the movement as SDL does, with y downwards, so -2 reads as 2 upwards.
    EXPECT_EQ(input.GetMouseAxis("Mouse Y"), 2);
    EXPECT_EQ(input.TextTyped(), "hi");
    EXPECT_EQ(input.JoystickNames(), std::vector<std::string>{"Pad One"});
    // Typed text and movement belong to their frame, even without a new one.
    input.BeginFrame();
    EXPECT_EQ(input.TextTyped(), "");
    EXPECT_EQ(input.GetMouseAxis("Mouse Y"), 0);
    // Held state stays until a new frame is injected, unlike the text and movement checked above.
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1);
}

// Plays events into one system, keeps only the captured lines, and feeds these to a second one.
// Every read must match, including down and up, which the lines do not hold and the replay has to
// derive.
TEST_F(InputTest, ARecordedRunReplaysTheSameReads) {
    // Frame by frame events, including taps that begin and end between frames.
    const std::vector<std::vector<SDL_Event>> frames = {
        {Key("Left", true)},
        {Key("X", true), Key("X", false), MouseButton(SDL_BUTTON_LEFT, true)},
        {MouseButton(SDL_BUTTON_LEFT, false), PadButton("y", true)},
        {Key("Left", false), PadButton("y", false), Key("Escape", true), Key("Escape", false)},
        {},
        {PadAxis("lefty", -1), Text("ok")},
        {PadAxis("lefty", 0)},
    };
    // Packs a frame's reads into one string, with the digits for held, down and up for each name,
    // so that a single comparison covers them and a failure shows both sides.
    auto reads = [](InputSystem& in) {
        std::string r;
        for (auto& b : BUTTONS)
            r += std::to_string(in.GetButton(b)) + std::to_string(in.GetButtonDown(b)) + std::to_string(in.GetButtonUp(b));
        for (auto& k : {"Left", "X", "Escape"})
            r += std::to_string(in.GetKey(k)) + std::to_string(in.GetKeyDown(k)) + std::to_string(in.GetKeyUp(k));
        r += " " + engine::FormatFloat(in.GetAxisRaw("Horizontal")) + " " + engine::FormatFloat(in.GetAxisRaw("Vertical"));
        r += " " + std::to_string(in.GetMouseButtonDown(0)) + std::to_string(in.GetMouseButtonUp(0)) +
             std::to_string(in.AnyKeyDown());
        return r + " " + in.TextTyped();
    };
    std::vector<std::string> lines, liveReads;
    for (auto& events : frames) {
        input.BeginFrame();
        for (auto& e : events) input.HandleEvent(e);
        // Captured after the events and before the next BeginFrame, so a tap that has already
        // ended is still part of the line.
        lines.push_back(input.Capture().ToLine());
        liveReads.push_back(reads(input));
    }
    // Starts with nothing held, as the recorded system did; otherwise the first frame would give
    // different downs and ups.
    InputSystem replay;
    for (size_t i = 0; i < lines.size(); ++i) {
        InputFrame f;
        std::string error;
        ASSERT_TRUE(InputFrame::FromLine(lines[i], f, error)) << error;
        replay.BeginFrame();
        replay.Inject(f);
        EXPECT_EQ(reads(replay), liveReads[i]) << "frame " << i << ": " << lines[i];
    }
    // The taps were recorded in the frame they happened: X in frame 1,
    // Escape in frame 3.
    EXPECT_NE(lines[1].find("b=Fire1 "), std::string::npos) << lines[1];
    // The space after the name ends the field, so Cancel must be the only button listed. Restart
    // was let go in this frame and is not among them.
    EXPECT_NE(lines[3].find("b=Cancel "), std::string::npos) << lines[3];
}

namespace {
// What a frame reads as, in a short form: "Name" held, "+Name" pressed this
// frame, "-Name" released this frame; keys as "k:Name"; "h=V" a non-zero
// horizontal axis.
std::string Reads(InputSystem& in) {
    std::string r;
    auto add = [&](const std::string& name, bool held, bool down, bool up) {
        // A name let go in this frame is no longer held but still has to be shown, so up is looked
        // at as well.
        if (!held && !up) return;
        r += (r.empty() ? "" : " ") + std::string(down ? "+" : up ? "-" : "") + name;
    };
    for (auto& b : BUTTONS) add(b, in.GetButton(b), in.GetButtonDown(b), in.GetButtonUp(b));
    // Only these keys are listed. A case that uses Left or Right shows it through the axis and not
    // as a key.
    for (auto k : {"Escape", "Return", "R", "X"}) add(std::string("k:") + k, in.GetKey(k), in.GetKeyDown(k), in.GetKeyUp(k));
    if (float h = in.GetAxisRaw("Horizontal"); h != 0) r += (r.empty() ? "h=" : " h=") + engine::FormatFloat(h);
    return r;
}
}  // namespace

// An input put on hold reads as nothing until it has been let go, and its release is not reported
// either. So Escape held over a switch gives no -Cancel in the new scene, and the next press
// counts as new.
TEST_F(InputTest, InputsHeldOverASceneSwitchOrUsedByTheInterfaceWaitForTheirRelease) {
    enum Act { NONE, SUBMIT_USED, SWITCH };  // after the frame's events: the interface used Submit; a scene switch at its end
    struct Step {
        std::vector<SDL_Event> events;
        Act act;
        std::string reads;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"Escape held over a switch: no release in the new scene, a new press counts",
         {{{Key("Escape", true)}, SWITCH, "+Cancel +k:Escape"},
          {{}, NONE, ""},
          {{Key("Escape", false)}, NONE, ""},
          {{}, NONE, ""},
          {{Key("Escape", true)}, NONE, "+Cancel +k:Escape"}}},
        {"a direction held over a switch; the other one acts at once",
         {{{Key("Right", true)}, SWITCH, "h=1"}, {{}, NONE, ""}, {{Key("Right", false), Key("Left", true)}, NONE, "h=-1"}}},
        {"the stick held over a switch comes back after the middle",
         {{{PadAxis("leftx", 0.9f)}, SWITCH, "h=1"},
          {{PadAxis("leftx", 0.8f)}, NONE, ""},
          {{PadAxis("leftx", 0)}, NONE, ""},
          {{PadAxis("leftx", 0.9f)}, NONE, "h=1"}}},
        {"released and pressed again between two frames: held through, still idle",
         {{{Key("X", true)}, SWITCH, "+Fire1 +k:X"},
          {{Key("X", false), Key("X", true)}, NONE, ""},
          {{Key("X", false)}, NONE, ""},
          {{Key("X", true)}, NONE, "+Fire1 +k:X"}}},
        {"pad A used by the interface: still a Submit, no punch until released",
         {{{PadButton("a", true)}, SUBMIT_USED, "+Submit"},
          {{}, NONE, "Submit"},
          {{PadButton("a", false)}, NONE, "-Submit"},
          {{PadButton("a", true)}, NONE, "+Fire1 +Submit"}}},
        {"Enter used by the interface shares its key with nothing: a held punch goes on",
         {{{Key("X", true)}, NONE, "+Fire1 +k:X"},
          {{Key("Return", true)}, SUBMIT_USED, "Fire1 +Submit +k:Return k:X"},
          {{Key("X", false)}, NONE, "-Fire1 Submit k:Return -k:X"}}},
        {"a press the interface did not use acts", {{{PadButton("a", true)}, NONE, "+Fire1 +Submit"}}},
        {"R and Restart are kept across scenes (holding them reloads again and again)",
         {{{Key("R", true), PadButton("y", true), Key("Escape", true)}, SWITCH, "+Cancel +Restart +k:Escape +k:R"},
          {{}, NONE, "Restart k:R"},
          {{Key("R", false), PadButton("y", false)}, NONE, "-Restart -k:R"}}},
    };
    for (const Case& c : cases) {
        // Played live, recording each frame as a recording takes it (after
        // its events, before the interface), then replayed from the lines.
        InputSystem live, replay;
        // Exempts R and Restart from the hold at a scene switch. The key is given in lower case,
        // as names ignore case here too.
        for (InputSystem* in : {&live, &replay}) in->KeepAcrossScenes({"r"}, {"Restart"});
        std::vector<std::string> lines;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // Live goes first in every frame, since it writes the line that replay reads in the
            // same step.
            for (bool replaying : {false, true}) {
                InputSystem& in = replaying ? replay : live;
                in.BeginFrame();
                if (!replaying) {
                    for (auto& e : step.events) in.HandleEvent(e);
                    // The line is taken before the interface's hold below, so replay has to make
                    // the same hold calls itself to end up with the same reads.
                    lines.push_back(in.Capture().ToLine());
                } else {
                    InputFrame f;
                    std::string error;
                    ASSERT_TRUE(InputFrame::FromLine(lines[i], f, error)) << error;
                    in.Inject(f);
                }
                // Made before the reads, so it acts in this very frame: pad A drives both Fire1
                // and Submit, and the frame reads "+Submit" without "+Fire1". Submit itself goes
                // on, and inputs that share nothing with it, like a held X, are left alone.
                if (step.act == SUBMIT_USED) in.HoldSharingWith("Submit", true);
                EXPECT_EQ(Reads(in), step.reads) << c.what << ", frame " << i << (replaying ? ", replayed" : "");
                // Made after the reads, as the switch comes at the end of the frame: the old scene
                // still sees the press, and the hold begins with the next frame.
                if (step.act == SWITCH) in.HoldAllUntilReleased();
            }
        }
    }
}

TEST_F(InputTest, TouchesCompositionAndPastedTextFromEvents) {
    // A tap within one frame is still a touch in that frame, gone in the next.
    input.BeginFrame();
    input.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f));
    input.HandleEvent(Finger(SDL_FINGERUP, 1, 0.5f, 0.25f));
    ASSERT_EQ(input.Touches().size(), 1u);
    // The middle of 1280 is 640, and a quarter of 720 is 180.
    EXPECT_EQ(input.Touches()[0], engine::Vec2(640, 180));
    input.BeginFrame();
    EXPECT_TRUE(input.Touches().empty());

    // A held finger follows its moves and leaves when lifted.
    input.HandleEvent(Finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f));
    input.BeginFrame();
    input.HandleEvent(Finger(SDL_FINGERMOTION, 2, 0.2f, 0.1f));
    // The finger has moved to 0.2 of 1280, which is 256, and stays at 0.1 of 720, which is 72. It
    // went down a frame earlier, so this also shows that a touch lasts without new events.
    EXPECT_EQ(input.Touches().at(0), engine::Vec2(256, 72));
    input.BeginFrame();
    input.HandleEvent(Finger(SDL_FINGERUP, 2, 0.2f, 0.1f));
    // This finger went down in an earlier frame, so it is gone as soon as it lifts, unlike the tap
    // above.
    EXPECT_TRUE(input.Touches().empty());

    // The composition holds across frames until the IME commits it as text.
    input.HandleEvent(Editing("\xd0\xba"));
    input.BeginFrame();
    EXPECT_EQ(input.Composition(), "\xd0\xba");
    input.HandleEvent(Text("\xd0\xba\xd0\xb0"));
    // The committed text ends the composition by itself; no empty editing event is needed.
    EXPECT_EQ(input.Composition(), "");
    EXPECT_EQ(input.TextTyped(), "\xd0\xba\xd0\xb0");
}

namespace {

// Virtual pads SDL reports as the real kinds, plugged in and out through
// the same device events a real pad sends.
class VirtualPads {
public:
    // Needs no window or real device. SDL returns 0 on success, and the result is kept so that a
    // test can stop early and the destructor knows what to undo.
    VirtualPads() { started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
    ~VirtualPads() {
        // SDL counts the starts of a subsystem, so a quit is due only for a start that succeeded.
        if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool Started() const { return started; }

    // Returns the joystick instance id, or -1.
    SDL_JoystickID Plug(Uint16 vendor, Uint16 product) {
        SDL_VirtualJoystickDesc desc{};
        // SDL refuses a description whose version is not set.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // The ids are what make the virtual pad pass for a certain model; no name is given, so the
        // names the test expects have to follow from them.
        desc.vendor_id = vendor;
        desc.product_id = product;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // Attaching returns a device index, which can shift when other pads come or go. The
        // instance id stays with the pad, so that is what callers keep.
        return index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(index);
    }
    // Looks up the pad's present index by its id. An id that is not connected, including -1 from a
    // failed Plug, matches no pad. The count is asked for anew on each pass, so it stays right
    // after a detach.
    void Unplug(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    // Delivers the pending device events as the runtime does in a frame.
    void Deliver(InputSystem& input) {
        // One call is one frame: the pads plugged or unplugged since the last call show up
        // together after it.
        input.BeginFrame();
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.HandleEvent(e);
    }

private:
    bool started = false;
};

}  // namespace

// The list of names keeps its length when a pad goes: connected pads move to the front and free
// slots follow as empty strings. A game that looks at the first name therefore still finds the
// remaining pad.
TEST_F(InputTest, UnpluggedControllerLeavesAnEmptySlotAfterTheConnectedOnes) {
    VirtualPads pads;
    ASSERT_TRUE(pads.Started()) << SDL_GetError();
    const std::string xbox = "Controller (Xbox One For Windows)", ps4 = "Wireless Controller";
    const SDL_JoystickID first = pads.Plug(0x045e, 0x02ea);  // Xbox One
    ASSERT_GE(first, 0) << SDL_GetError();
    pads.Deliver(input);
    EXPECT_EQ(input.JoystickNames(), (std::vector<std::string>{xbox}));

    const SDL_JoystickID second = pads.Plug(0x054c, 0x09cc);  // DualShock 4
    pads.Deliver(input);
    // With both connected they stand in the order they were plugged in.
    EXPECT_EQ(input.JoystickNames(), (std::vector<std::string>{xbox, ps4}));

    // The pad still connected comes first, so it still counts.
    pads.Unplug(first);
    pads.Deliver(input);
    // Removing the first of the two moves the other up and leaves its free slot at the end, not at
    // the front.
    EXPECT_EQ(input.JoystickNames(), (std::vector<std::string>{ps4, ""}));

    pads.Unplug(second);
    pads.Deliver(input);
    // Both slots stay although no pad is left, so an empty list and a list of empty names mean
    // different things: no pad so far, or pads that have gone.
    EXPECT_EQ(input.JoystickNames(), (std::vector<std::string>{"", ""}));

    // A pad plugged in again takes a free slot.
    const SDL_JoystickID again = pads.Plug(0x045e, 0x02ea);
    pads.Deliver(input);
    // The returning pad fills the first free slot, so the list stays at two and does not grow to
    // three.
    EXPECT_EQ(input.JoystickNames(), (std::vector<std::string>{xbox, ""}));
    pads.Unplug(again);
    pads.Deliver(input);

    // Free slots survive a replay line.
    for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{{""}, {ps4, ""}}) {
        InputFrame frame;
        // The single empty name is the hard case: written carelessly it would look the same as no
        // controllers at all, and the replay would lose the slot.
        frame.controllers = names;
        InputFrame back;
        std::string error;
        ASSERT_TRUE(InputFrame::FromLine(frame.ToLine(), back, error)) << error;
        EXPECT_EQ(back.controllers, names) << frame.ToLine();
    }
}
