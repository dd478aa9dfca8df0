// The walk prompt of the intro and the ending: when it shows, what hides
// it, and which key picture it shows for the device in use.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneManager.h"
#include "engine/interface/Graphic.h"
#include "story/EndCollision.h"
#include "story/WalkPrompt.h"
#include "support/TestRuntime.h"

namespace {

bool Load(TestRuntime& test, const std::string& scene) {
    return test.LoadBuildList() && test.runtime().scenes->LoadNow(test.runtime().scenes->IndexOf(scene));
}

bool Shown(TestRuntime& test) {
    engine::SceneObject* prompt = test.Find("Walk Prompt/Prompt");
    return prompt && prompt->ActiveInHierarchy();
}

engine::InputFrame Held(float horizontal, const char* button = nullptr) {
    engine::InputFrame f;
    if (horizontal != 0) f.axes["Horizontal"] = horizontal;
    if (button) f.buttons = {button};
    return f;
}

void Wait(TestRuntime& test, float seconds, const engine::InputFrame& input = {}) {
    test.Frames(static_cast<int>(seconds * 60 + 0.5f), input);
}

// In the intro the hero is held from the first to the fifth second: a
// player who does nothing sees the prompt once the hero is freed, and it
// goes as soon as the hero walks.
TEST(WalkPrompt, TheIntroShowsItWhenTheFreedHeroWaitsAndHidesItOnTheFirstStep) {
    TestRuntime test;
    ASSERT_TRUE(Load(test, "03_Intro"));
    EXPECT_FALSE(Shown(test));
    Wait(test, 4.9f);
    EXPECT_FALSE(Shown(test)) << "not while the hero is held, though nothing was pressed";
    Wait(test, 0.3f);
    EXPECT_TRUE(Shown(test)) << "the hero is free and nothing came for more than 3 s";

    Wait(test, 0.5f, Held(-1));
    EXPECT_TRUE(Shown(test)) << "left does not walk the intro hero: the prompt stays";
    Wait(test, 0.1f, Held(1));
    EXPECT_FALSE(Shown(test)) << "the first step hides it";

    // Standing still again brings it back only after the whole wait.
    Wait(test, 2.8f);
    EXPECT_FALSE(Shown(test));
    Wait(test, 0.4f);
    EXPECT_TRUE(Shown(test));
}

// Any input counts as a player who is there: buttons that do not walk keep
// the prompt away as long as they come, and the wait starts at the last one.
TEST(WalkPrompt, InputThatDoesNotWalkPutsItOff) {
    struct Case {
        const char* what;
        engine::InputFrame input;
    } cases[] = {{"a punch held", Held(0, "Fire1")}, {"left held", Held(-1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestRuntime test;
        ASSERT_TRUE(Load(test, "03_Intro"));
        Wait(test, 7, c.input);
        EXPECT_FALSE(Shown(test));
        Wait(test, 2.9f);
        EXPECT_FALSE(Shown(test));
        Wait(test, 0.2f);
        EXPECT_TRUE(Shown(test));
    }
}

// The ending's hero is free from the start; touching the friend ends the
// walk, and the prompt with it.
TEST(WalkPrompt, TheEndingShowsItUntilTheHeroWalksAndNotOnceTheFriendIsReached) {
    TestRuntime test;
    ASSERT_TRUE(Load(test, "99_Ending"));
    Wait(test, 2.9f);
    EXPECT_FALSE(Shown(test));
    Wait(test, 0.2f);
    EXPECT_TRUE(Shown(test));
    Wait(test, 0.1f, Held(1));
    EXPECT_FALSE(Shown(test));
    // Walk on to the friend at the portal, then stand still.
    Wait(test, 9, Held(1));
    ASSERT_TRUE(test.Find("Mini Tuffin")->GetComponent<EndCollision>()->touchedTuffin);
    Wait(test, 4);
    ASSERT_EQ(test.scene().Name(), "99_Ending");
    EXPECT_FALSE(Shown(test)) << "the hero is held by the ending";
}

// The key picture follows the device in use when the prompt first shows:
// the names of the connected controllers decide (33 characters an Xbox One
// pad, 19 a PS4 pad).
TEST(WalkPrompt, TheKeyPictureFollowsTheDevice) {
    struct Case {
        std::vector<std::string> controllers;
        const char* picture;
    } cases[] = {
        {{}, "key_move_pc"},
        {{std::string(33, 'x')}, "key_move_xbox"},
        {{std::string(19, 'p')}, "key_move_ps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        TestRuntime test;
        ASSERT_TRUE(Load(test, "03_Intro"));
        engine::InputFrame pads;
        pads.controllers = c.controllers;
        Wait(test, 5.2f, pads);
        ASSERT_TRUE(Shown(test));
        EXPECT_EQ(test.Find("Walk Prompt/Prompt/Key")->GetComponent<engine::Image>()->image, c.picture);
    }
}

}  // namespace
