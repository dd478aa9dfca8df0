// The device-facing behaviours: the idle cursor, hot-plugged pads and the
// select colours, the platform pictures and the frame-rate rules.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/interface/Button.h"
#include "engine/interface/TextLabel.h"
#include "engine/render/Renderer.h"
#include "menus/ButtonController.h"
#include "platform/DisplaySpriteByPlatform.h"
#include "platform/GamepadDetection.h"
#include "platform/PlatformSettings.h"
#include "support/TestRuntime.h"

using nlohmann::json;

namespace {

// The pad kind is decided from these reported names, so the strings must stay exact; "Joystick 1"
// in the cases below stands for a pad that is not recognised.
const std::string XBOX = "Controller (Xbox One For Windows)";
const std::string PS4 = "Wireless Controller";

// Just the mouse delta is set, so a step made of these frames counts as pointer movement without
// any button, key or axis input.
engine::InputFrame Moving() {
    engine::InputFrame f;
    f.mouseDelta = {4, 0};
    return f;
}

// The counts take 60 frames as one second: 119 still frames are about 1.98 s and 122 about 2.03 s,
// which brackets the limit without resting on the exact frame at which it is reached.
TEST(CursorVisibility, HidesAfterTwoStillSecondsAndShowsOnMovement) {
    struct Step {
        int frames;
        bool moving;
    };
    // Steps run in order in one scene and visibility is checked after the last. Movement restarts
    // the idle time: 60 still, 1 moving and 100 still frames make 161 in all, but the cursor stays
    // because just 100 follow the movement; with 125 it hides. A hidden cursor comes back when
    // movement follows a still frame, so 200 moving frames from the start leave it hidden.
    struct Case {
        const char* what;
        bool mobile;
        bool paused;
        bool visibleAtStart;
        std::vector<Step> steps;
        bool visible;
    } cases[] = {
        {"still just under 2 s", false, false, true, {{119, false}}, true},
        {"still 2 s", false, false, true, {{122, false}}, false},
        {"hidden, then the mouse moves", false, false, true, {{130, false}, {1, true}}, true},
        {"moved before the hide: stays shown and hides 2 s after the next still frame",
         false,
         false,
         true,
         {{60, false}, {1, true}, {100, false}},
         true},
        {"... and then hides", false, false, true, {{60, false}, {1, true}, {125, false}}, false},
        {"moving from the start leaves a hidden cursor hidden", false, false, false, {{200, true}}, false},
        {"... until still for a frame and moved again", false, false, false, {{200, true}, {1, false}, {1, true}}, true},
        {"paused game time never hides it", false, true, true, {{600, false}}, true},
        {"a phone's cursor is left alone", true, false, true, {{200, false}}, true},
        {"... also when it moves", true, false, false, {{5, false}, {1, true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestRuntime test;
        // Device and cursor state are set before the scene is built, so a component that reads
        // them as it starts already finds the case's values.
        engine::App().isMobile = c.mobile;
        engine::App().ShowCursor(c.visibleAtStart);
        ASSERT_TRUE(test.BuildScene({{"objects", {{{"name", "Platform"}, {"components", {{{"type", "CursorVisibility"}}}}}}}}));
        // The idle time is game time: at scale 0 it does not advance, so even 600 frames, ten
        // seconds at the usual rate, leave the cursor shown.
        if (c.paused) engine::CurrentTime().timeScale = 0;
        for (const Step& s : c.steps) test.Frames(s.frames, s.moving ? Moving() : engine::InputFrame{});
        EXPECT_EQ(engine::App().CursorVisible(), c.visible);
    }
}

// A menu with one button and the scene's pad detection.
json MenuScene() {
    // The select colour is deliberately unlike white, so a button told that a pad is in use can be
    // told apart from one told that it is gone.
    json button = {{"name", "Button"},
                   {"components",
                    {{{"type", "RectTransform"}, {"sizeDelta", {300, 80}}},
                     {{"type", "Image"}},
                     {{"type", "Button"}},
                     {{"type", "ButtonController"}, {"selectColor", "#00ffe0"}}}}};
    json canvas = {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {button}}};
    return {{"objects", {canvas, {{"name", "Platform"}, {"components", {{{"type", "GamepadDetection"}}}}}}}};
}

// Three outcomes are told apart: the select colour after a pad is found, white after a found pad
// is lost, and the button's default colour when the decision did not change and nothing was sent
// to it.
TEST(GamepadDetection, PadsPluggedInOrPulledOutSwitchTheSelectColourAtOnce) {
    // This is the scene's #00ffe0 as fractions: 00 gives 0, ff gives 1, and e0 is 224, so blue is
    // 224/255, about 0.878.
    const engine::Color white{1, 1, 1, 1}, select{0, 1, 224 / 255.0f, 1};
    const engine::Color untouched = engine::ColorBlock{}.selectedColor;  // no decision change, no call
    struct Case {
        const char* what;
        bool android;
        // A pulled-out pad is an emptied slot, not an empty list, because an empty list keeps the
        // last decision. In {XBOX, ""} the recognised name comes first and decides, so the emptied
        // second slot does not switch the pad off.
        std::vector<std::vector<std::string>> frames;  // controller lists, one per frame
        bool enabled;
        engine::Color selected;
    } cases[] = {
        {"no pad", false, {{}, {}}, false, untouched},
        {"an Xbox pad plugged in", false, {{}, {XBOX}}, true, select},
        {"a PS4 pad plugged in", false, {{}, {PS4}}, true, select},
        {"plugged in and pulled out again", false, {{}, {XBOX}, {""}}, false, white},
        {"a second pad pulled out keeps the first", false, {{XBOX, PS4}, {XBOX, ""}}, true, select},
        {"an unknown pad changes nothing", false, {{}, {"Joystick 1"}}, false, untouched},
        {"Android never reports a pad", true, {{}, {XBOX}}, false, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestRuntime test;
        if (c.android) engine::App().platform = "Android";
        ASSERT_TRUE(test.BuildScene(MenuScene()));
        for (auto& names : c.frames) {
            engine::InputFrame f;
            f.controllers = names;
            // One frame per list means the button must have its new colour by the end of the very
            // frame in which the last list arrives.
            test.Frames(1, f);
        }
        auto* pad = test.Find("Platform")->GetComponent<GamepadDetection>();
        EXPECT_EQ(pad->gamepadEnabled, c.enabled);
        auto* button = test.Find("Canvas/Button")->GetComponent<engine::Button>();
        EXPECT_EQ(button->colors.selectedColor, c.selected);
    }
}

// The device is read once as the scene starts. The phone case has an Xbox pad connected, so it
// also shows that touch takes precedence over the pad; an unrecognised pad gets the computer's
// picture.
TEST(DisplaySpriteByPlatform, ShowsThePictureOfTheDeviceInUseOnce) {
    struct Case {
        bool mobile;
        std::vector<std::string> controllers;
        const char* picture;
    } cases[] = {
        {true, {XBOX}, "key_punch_touch"},  // a phone shows its touch picture, pad or not
        {false, {}, "key_punch_pc"},       {false, {XBOX}, "key_punch_xbox"},
        {false, {PS4}, "key_punch_ps"},    {false, {"Joystick 1"}, "key_punch_pc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        TestRuntime test;
        engine::App().isMobile = c.mobile;
        engine::InputFrame pads;
        pads.controllers = c.controllers;
        // The pads are injected before the scene is built, so detection running at scene start
        // already sees them. The first frame then repeats the same list to keep the device
        // unchanged.
        engine::Input().Inject(pads);
        // The picture comes first in the scene: it must still read decisions
        // made by the objects after it.
        json picture = {{"name", "Key"},
                        {"components",
                         {{{"type", "Sprite"}, {"image", "scene_default"}},
                          {{"type", "DisplaySpriteByPlatform"},
                           {"spriteMobile", "key_punch_touch"},
                           {"spritePC", "key_punch_pc"},
                           {"spriteXBOX", "key_punch_xbox"},
                           {"spritePS", "key_punch_ps"}}}}};
        json platform = {{"name", "Platform"}, {"components", {{{"type", "DetectPlatform"}}, {{"type", "GamepadDetection"}}}}};
        ASSERT_TRUE(test.BuildScene({{"objects", {picture, platform}}}));
        test.Frames(1, pads);
        // The sprite began as "scene_default", which no case expects, so a match proves that the
        // component replaced the picture.
        auto* sprite = test.Find("Key")->GetComponent<engine::Sprite>();
        EXPECT_EQ(sprite->image, c.picture);

        // In the recognised-pad cases on a computer, the emptied slot switches detection off, yet
        // five frames later the picture must still be the one chosen at the start.
        engine::InputFrame unplugged;
        unplugged.controllers = {""};
        test.Frames(5, unplugged);
        EXPECT_EQ(sprite->image, c.picture) << "a pad change waits for the next scene load";
    }
}

// Unlike the pictures, the menu's key line follows the device while the
// scene runs: a pad picked up or put down shows at once.
TEST(DeviceHint, TheKeyLineFollowsThePadInUseAndHidesOnTouch) {
    // One scene serves all the steps, so each starts from the state the step before left behind;
    // their order matters.
    TestRuntime test;
    json hint = {{"name", "Hint"},
                 {"components",
                  {{{"type", "TextLabel"}, {"message", "menu.start.navigate"}},
                   {{"type", "DeviceHint"},
                    {"keyboardMessage", "menu.start.navigate"},
                    {"xboxMessage", "menu.start.navigate.xbox"},
                    {"psMessage", "menu.start.navigate.ps"},
                    {"touchMessage", ""}}}}};
    json platform = {{"name", "Platform"}, {"components", {{{"type", "GamepadDetection"}}}}};
    ASSERT_TRUE(test.BuildScene({{"objects", {hint, platform}}}));
    auto* label = test.Find("Hint")->GetComponent<engine::TextLabel>();
    // The touch step passes an empty list, which keeps the PS4 decision of the step before, so the
    // hint must put touch ahead of a pad still on record. The last step needs the emptied slot to
    // drop that pad; with an empty list the decision would stand.
    struct Step {
        const char* what;
        bool touch;
        std::vector<std::string> controllers;
        const char* message;  // empty: hidden
    } steps[] = {
        {"keyboard", false, {}, "menu.start.navigate"},
        {"an Xbox pad plugged in", false, {XBOX}, "menu.start.navigate.xbox"},
        {"pulled out", false, {""}, "menu.start.navigate"},
        {"a PlayStation pad", false, {PS4}, "menu.start.navigate.ps"},
        {"touch controls: a finger taps what it sees", true, {}, ""},
        {"back on the keyboard", false, {""}, "menu.start.navigate"},
    };
    for (const Step& s : steps) {
        engine::App().touchControls = s.touch;
        engine::InputFrame pads;
        pads.controllers = s.controllers;
        // The hint is listed before the detection in the scene; the second frame gives it time to
        // pick up a decision made after its own turn in the first.
        test.Frames(2, pads);
        EXPECT_EQ(label->Enabled(), *s.message != 0) << s.what;
        // The text is compared just for a visible label; for a hidden one, being disabled is the
        // whole requirement.
        if (*s.message) EXPECT_EQ(label->message, s.message) << s.what;
    }
}

// Below 120 Hz the target equals the screen's rate, and from 120 on it is 60: 119 gives 119, while
// 120 and 144 both give 60.
TEST(PlatformSettings, PhonesFollowTheScreenUpTo120Hz) {
    struct Case {
        int hz;
        int target;
    } cases[] = {{144, 60}, {120, 60}, {119, 119}, {90, 90}, {60, 60}, {30, 30}};
    for (const Case& c : cases) EXPECT_EQ(PlatformSettings::TargetFrameRateFor(c.hz), c.target) << c.hz << " Hz";

    for (bool mobile : {false, true}) {
        TestRuntime test;
        engine::App().isMobile = mobile;
        // The table above has no result of 45, so on a computer this value surviving shows that
        // the component left the rate alone.
        engine::App().targetFrameRate = 45;
        ASSERT_TRUE(test.BuildScene({{"objects", {{{"name", "P"}, {"components", {{{"type", "PlatformSettings"}}}}}}}}));
        if (mobile) {
            // The expected value is worked out from the refresh rate reported at run time, so the
            // check does not depend on the screen of the machine running it.
            EXPECT_EQ(engine::App().targetFrameRate, PlatformSettings::TargetFrameRateFor(engine::App().RefreshRate()));
            EXPECT_EQ(engine::App().vSyncCount, 0);
        } else {
            EXPECT_EQ(engine::App().targetFrameRate, 45) << "computers keep their frame rate";
        }
    }
}

// Without limitFrameRate the rate stays as it was; with it the cap is 30 unless fpsLimit gives
// another value, here 20.
TEST(GameDebugging, CapsTheFrameRateOnlyWhenAsked) {
    struct Case {
        json component;
        int target;
    } cases[] = {
        {{{"type", "GameDebugging"}}, 60},
        {{{"type", "GameDebugging"}, {"limitFrameRate", true}}, 30},
        {{{"type", "GameDebugging"}, {"limitFrameRate", true}, {"fpsLimit", 20}}, 20},
    };
    for (const Case& c : cases) {
        TestRuntime test;
        // Starting at 60, a rate that neither cap uses, makes both an applied cap and an untouched
        // rate visible.
        engine::App().targetFrameRate = 60;
        // No frames are run after this, so the cap must already be in place when BuildScene
        // returns.
        ASSERT_TRUE(test.BuildScene({{"objects", {{{"name", "D"}, {"components", {c.component}}}}}}));
        EXPECT_EQ(engine::App().targetFrameRate, c.target) << c.component.dump();
    }
}

}  // namespace
