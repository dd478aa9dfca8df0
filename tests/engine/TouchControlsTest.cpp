// The on-screen joystick and the touch buttons: stick values (dead zone,
// clamp), which finger the stick follows among several, and buttons held
// and pressed while another finger steers.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/OnScreenJoystick.h"
#include "engine/interface/TouchButton.h"
#include "support/TestRuntime.h"

using engine::OnScreenJoystick;
using engine::TouchButton;
using engine::Vec2;
using nlohmann::json;

namespace {

TEST(OnScreenJoystick, StickValueHasADeadZoneAndStaysInTheUnitCircle) {
    struct Case {
        Vec2 offset;
        Vec2 expected;
    } cases[] = {
        {{0, 0}, {0, 0}},
        {{24, 0}, {0, 0}},  // inside the dead zone (0.25 of 100)
        {{0, -24}, {0, 0}},
        {{26, 0}, {0.26f, 0}},  // just past it: the plain offset, no jump
        {{-50, 0}, {-0.5f, 0}},
        {{0, 100}, {0, 1}},
        {{300, 0}, {1, 0}},            // beyond the rim: clamped
        {{300, -400}, {0.6f, -0.8f}},  // clamped along its direction
        {{20, 20}, {0.2f, 0.2f}},      // 0.28 long: past the dead zone as a whole
    };
    for (const Case& c : cases) {
        Vec2 v = OnScreenJoystick::StickValue(c.offset, 100, 0.25f);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.offset.x << "," << c.offset.y;
    }
    Vec2 none = OnScreenJoystick::StickValue({50, 0}, 0, 0.25f);
    EXPECT_EQ(none.x, 0);  // a stick without range reads idle
}

TEST(OnScreenJoystick, FollowsItsOwnFingerAmongOthers) {
    const engine::UiRect area{0, 0, 400, 400};  // centre 200,200
    const Vec2 punch{1700, 220};                // a finger on the other side
    struct Case {
        const char* what;
        std::vector<Vec2> touches;
        bool held;
        Vec2 last;
        int expected;
    } cases[] = {
        {"no finger", {}, false, {}, -1},
        {"a finger elsewhere does not take the stick", {punch}, false, {}, -1},
        {"a finger on the area takes it", {{150, 180}}, false, {}, 0},
        {"the second finger on the area takes it", {punch, {150, 180}}, false, {}, 1},
        {"held: the finger dragged off the area still steers", {{520, 200}}, true, {380, 200}, 0},
        {"held: the nearest finger, whatever its order", {punch, {230, 150}}, true, {220, 160}, 1},
        {"held: its finger lifted, the far punch finger is not taken", {punch}, true, {220, 160}, -1},
        {"held: all fingers lifted", {}, true, {220, 160}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnScreenJoystick::FollowTouch(c.touches, c.held, c.last, area, 360), c.expected) << c.what;
}

// A canvas with a stick at the bottom left and a button at the bottom right.
class TouchControlsScene : public ::testing::Test {
protected:
    void SetUp() override {
        json stick = {
            {"name", "Stick"},
            {"components",
             {{{"type", "RectTransform"},
               {"anchorMin", {0, 0}},
               {"anchorMax", {0, 0}},
               {"anchoredPosition", {250, 250}},
               {"sizeDelta", {380, 380}}},
              {{"type", "OnScreenJoystick"}, {"handleRange", 130}, {"deadZone", 0.25}, {"handle", "Canvas/Stick/Knob"}}}},
            {"children", {{{"name", "Knob"}, {"components", {{{"type", "RectTransform"}, {"sizeDelta", {100, 100}}}}}}}}};
        json button = {{"name", "Button"},
                       {"components",
                        {{{"type", "RectTransform"},
                          {"anchorMin", {1, 0}},
                          {"anchorMax", {1, 0}},
                          {"anchoredPosition", {-220, 220}},
                          {"sizeDelta", {240, 240}}},
                         {{"type", "Image"}},
                         {{"type", "TouchButton"}}}}};
        json canvas = {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {stick, button}}};
        ASSERT_TRUE(test.BuildScene({{"objects", {canvas}}}));
        joystick = test.Find("Canvas/Stick")->GetComponent<OnScreenJoystick>();
        buttonComponent = test.Find("Canvas/Button")->GetComponent<TouchButton>();
        buttonComponent->onPointerDown.AddListener([this] { ++downs; });
        buttonComponent->onPointerUp.AddListener([this] { ++ups; });
        buttonComponent->onClick.AddListener([this] { ++clicks; });
    }
    // One frame with fingers at these canvas points.
    void Touch(std::vector<Vec2> canvasPoints) {
        engine::InputFrame f;
        for (Vec2 p : canvasPoints) f.touches.push_back(engine::Canvas::CanvasToWindow(p));
        test.Frames(1, f);
    }

    TestRuntime test;
    OnScreenJoystick* joystick = nullptr;
    TouchButton* buttonComponent = nullptr;
    int downs = 0, ups = 0, clicks = 0;
    const Vec2 stickCentre{250, 250};
    const Vec2 buttonCentre{1700, 220};
};

TEST_F(TouchControlsScene, StickAndButtonWorkWithTwoFingersAtOnce) {
    Touch({{stickCentre.x + 130, stickCentre.y}});  // right, full
    EXPECT_NEAR(joystick->Horizontal(), 1, 1e-3f);
    EXPECT_FALSE(buttonComponent->Held());

    Touch({{stickCentre.x + 130, stickCentre.y}, buttonCentre});  // punch with the other thumb
    EXPECT_NEAR(joystick->Horizontal(), 1, 1e-3f);
    EXPECT_TRUE(buttonComponent->Held());
    EXPECT_TRUE(buttonComponent->PressedThisFrame());
    EXPECT_EQ(downs, 1);

    Touch({{stickCentre.x, stickCentre.y - 200}, buttonCentre});  // stick pulled down past the rim
    EXPECT_NEAR(joystick->Vertical(), -1, 1e-3f);
    EXPECT_NEAR(joystick->Horizontal(), 0, 1e-3f);
    EXPECT_TRUE(buttonComponent->Held());
    EXPECT_FALSE(buttonComponent->PressedThisFrame());  // pressed once, then only held
    EXPECT_EQ(downs, 1);
    auto* knob = test.Find("Canvas/Stick/Knob")->GetComponent<engine::RectTransform>();
    EXPECT_NEAR(knob->anchoredPosition.y, -130, 1e-2f);  // the knob stays at the rim

    Touch({buttonCentre});  // the stick's finger lifts, the punch finger stays
    EXPECT_FALSE(joystick->Held());
    EXPECT_EQ(joystick->Vertical(), 0);
    EXPECT_TRUE(buttonComponent->Held());

    Touch({});
    EXPECT_FALSE(buttonComponent->Held());
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TouchControlsScene, ASwitchedOffButtonLetsGo) {
    Touch({buttonCentre});
    ASSERT_TRUE(buttonComponent->Held());
    test.Find("Canvas/Button")->SetActive(false);
    EXPECT_FALSE(buttonComponent->Held());
    EXPECT_EQ(ups, 1);  // a held punch does not stick when the layer hides
}

TEST(MouseAsTouch, TheHeldLeftButtonIsAFingerOnlyWhenAsked) {
    for (bool on : {false, true}) {
        TestRuntime test;
        engine::InputSystem& input = engine::Input();
        input.SetMouseActsAsTouch(on);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 100;
        e.button.y = 600;
        input.BeginFrame();
        input.HandleEvent(e);
        ASSERT_EQ(input.Touches().size(), on ? 1u : 0u) << on;
        if (on) {
            EXPECT_EQ(input.Touches()[0], Vec2(100, 600));
        }
    }
}

}  // namespace
