// The intro: its timeline and skip in the shipped scene, the intro hero's
// input rule, the companion's triggers, the speech bubbles, and the mirror
// event's sequence and figures.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "story/IntroMiniTuffin.h"
#include "story/LookMirrorTrigger.h"
#include "story/MirrorEvent.h"
#include "story/PlayerIntroMovement.h"
#include "story/ShowSpeechBubble.h"
#include "story/SpeechBubble.h"
#include "story/WaveTrigger.h"
#include "support/ColliderOf.h"
#include "support/OneShots.h"
#include "support/TestRuntime.h"

using nlohmann::json;

namespace {

engine::InputFrame Right() {
    engine::InputFrame f;
    f.axes["Horizontal"] = 1;
    return f;
}

bool LoadIntro(TestRuntime& test) {
    return test.LoadBuildList() && test.runtime().scenes->LoadNow(test.runtime().scenes->IndexOf("03_Intro"));
}

// With the key held all along the hero walks in the first second, stands
// from 1 s to 5 s, and walks again after.
TEST(IntroManager, HoldsTheHeroFromTheFirstToTheFifthSecond) {
    TestRuntime test;
    ASSERT_TRUE(LoadIntro(test));
    struct Step {
        float until;
        bool walks;  // moved since the last step
    } steps[] = {{0.9f, true}, {1.1f, true}, {2.5f, false}, {4.9f, false}, {5.3f, true}, {6.0f, true}};
    float at = 0, x = test.Find("Intro Tuffin")->Position().x;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.until);
        test.Frames(static_cast<int>((s.until - at) * 60 + 0.5f), Right());
        at = s.until;
        const float now = test.Find("Intro Tuffin")->Position().x;
        if (s.walks) EXPECT_GT(now, x + 0.05f);
        else EXPECT_NEAR(now, x, 0.01f);
        x = now;
    }
}

// "Fire2" pressed or "Cancel" held loads the first level at once, at any
// moment of the intro, the mirror sequence included.
TEST(IntroManager, Fire2OrAHeldCancelSkipsToTheFirstLevel) {
    struct Case {
        float after;  // seconds of walking right first
        const char* button;
    } cases[] = {{0.2f, "Fire2"}, {3.0f, "Cancel"}, {13.0f, "Fire2"}, {13.0f, "Cancel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.after));
        TestRuntime test;
        ASSERT_TRUE(LoadIntro(test));
        test.Frames(static_cast<int>(c.after * 60), Right());
        ASSERT_EQ(test.scene().Name(), "03_Intro");
        engine::InputFrame press;
        press.buttons = {c.button};
        test.Frames(2, press);
        EXPECT_EQ(test.scene().Name(), "Level 1");
    }
}

// Never to the left; the stronger axis wins, the vertical one weighted by
// the trim; a tie keeps both.
TEST(PlayerIntroMovement, RightOnlyAndTheTrimPicksTheAxis) {
    struct Case {
        float h, v, trim, wantH, wantV;
    } cases[] = {
        {-1, 0, 1, 0, 0},   {1, 0, 1, 1, 0},          {-1, 0.2f, 1, 0, 0.2f},   {0.5f, 1, 1, 0, 1},
        {1, 0.5f, 1, 1, 0}, {0.5f, 1, 0.4f, 0.5f, 0}, {0.5f, 1, 0.5f, 0.5f, 1}, {0.8f, -1, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v << " trim " << c.trim);
        float h = c.h, v = c.v;
        PlayerIntroMovement::FilterInput(h, v, c.trim);
        EXPECT_EQ(h, c.wantH);
        EXPECT_EQ(v, c.wantV);
    }
}

// The pieces of the intro on their own: a hero, a companion, two bubbles.
json IntroFixture(json extra) {
    auto bubble = [](const std::string& name) {
        return json{{"name", name},
                    {"components", {{{"type", "SpeechBubble"}, {"bubble", name + "/Picture"}}}},
                    {"children", {{{"name", "Picture"}, {"components", {{{"type", "Sprite"}}}}}}}};
    };
    json objects = {
        {{"name", "Services"}, {"components", {{{"type", "SFXManager"}}, {{"type", "SceneLoader"}}}}},
        {{"name", "Hero"},
         {"tag", "Player"},
         {"position", {0, 40}},
         {"components",
          {{{"type", "RigidBody"}, {"gravityScale", 0}},
           {{"type", "BoxCollider"}, {"size", {0.5, 0.5}}},
           {{"type", "Animator"}, {"controller", "hero"}},
           {{"type", "PlayerIntroMovement"}}}}},
        {{"name", "Friend"},
         {"tag", "Target"},
         {"position", {5, 40}},
         {"components",
          {{{"type", "RigidBody"}, {"gravityScale", 0}},
           {{"type", "BoxCollider"}, {"size", {0.5, 0.5}}},
           {{"type", "Animator"}, {"controller", "mini_tuffin"}},
           {{"type", "IntroMiniTuffin"}}}}},
        bubble("Bubble 1"),
        bubble("Bubble 2"),
    };
    for (auto& e : extra) objects.push_back(e);
    return {{"objects", objects}};
}
bool Shown(TestRuntime& t, const std::string& bubble) { return t.Find(bubble + "/Picture")->ActiveSelf(); }

// The companion waves with its bubble on the hero's entry, walks off at the
// first exit, and nothing after that changes it.
TEST(WaveTrigger, WavesOnEntryAndWalksOffAtTheFirstExitOnly) {
    TestRuntime t;
    ASSERT_TRUE(
        t.BuildScene(IntroFixture({{{"name", "Area"}, {"components", {{{"type", "WaveTrigger"}, {"bubble", "Bubble 1"}}}}}})));
    auto* wave = t.Find("Area")->GetComponent<WaveTrigger>();
    auto* friendAnim = t.Find("Friend")->GetComponent<engine::Animator>();
    auto* friendBody = t.Find("Friend")->GetComponent<engine::RigidBody>();
    t.Frames(1);
    EXPECT_EQ(friendAnim->CurrentState(), "MiniTuffin_Idle");
    EXPECT_LT(t.Find("Friend")->LocalScale().x, 0) << "it faces the hero at first";

    wave->OnTriggerEnter2D(ColliderOf(t, "Friend"));
    t.Frames(1);
    EXPECT_FALSE(Shown(t, "Bubble 1")) << "only the hero is greeted";
    wave->OnTriggerEnter2D(ColliderOf(t, "Hero"));
    t.Frames(1);
    EXPECT_EQ(friendAnim->CurrentState(), "MiniTuffin_Wave");
    EXPECT_TRUE(Shown(t, "Bubble 1"));

    wave->OnTriggerExit2D(ColliderOf(t, "Hero"));
    t.Seconds(0.3);
    EXPECT_TRUE(wave->passedTrigger);
    EXPECT_FALSE(Shown(t, "Bubble 1"));
    EXPECT_GT(t.Find("Friend")->LocalScale().x, 0) << "it turns right to walk";
    EXPECT_NEAR(friendBody->Velocity().x, 1.5f, 1e-4f);
    EXPECT_TRUE(friendAnim->GetBool("doWalk"));

    // Back and forth through the area again: the companion is left alone.
    friendBody->SetVelocity({0, 0});
    for (int pass = 0; pass < 2; ++pass) {
        wave->OnTriggerEnter2D(ColliderOf(t, "Hero"));
        wave->OnTriggerExit2D(ColliderOf(t, "Hero"));
    }
    t.Seconds(0.3);
    EXPECT_FALSE(Shown(t, "Bubble 1"));
    EXPECT_EQ(friendBody->Velocity().x, 0);
    EXPECT_EQ(friendAnim->CurrentState(), "MiniTuffin_Walk");
}

// Every entry of the hero shows the bubble with its sound and schedules its
// own hide, so an entry 1 s after the first is hidden by the first's timer.
TEST(ShowSpeechBubble, EachEntryShowsAgainAndSchedulesItsOwnHide) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(IntroFixture(
        {{{"name", "Area"}, {"components", {{{"type", "ShowSpeechBubble"}, {"bubble", "Bubble 1"}, {"bubbleShowTime", 2}}}}}})));
    auto* area = t.Find("Area")->GetComponent<ShowSpeechBubble>();
    std::set<uint64_t> seen;
    t.Frames(1);
    EXPECT_FALSE(Shown(t, "Bubble 1"));
    area->OnTriggerEnter2D(ColliderOf(t, "Friend"));
    t.Frames(1);
    EXPECT_FALSE(Shown(t, "Bubble 1")) << "only the hero";
    EXPECT_EQ(NewOneShots(t, seen, "bubble"), 0);

    area->OnTriggerEnter2D(ColliderOf(t, "Hero"));
    EXPECT_EQ(NewOneShots(t, seen, "bubble"), 1);
    t.Seconds(1.0);
    EXPECT_TRUE(Shown(t, "Bubble 1"));
    area->OnTriggerEnter2D(ColliderOf(t, "Hero"));
    EXPECT_EQ(NewOneShots(t, seen, "bubble"), 1) << "one sound per entry";
    t.Seconds(1.3);  // the first entry's hide (2 s) and its 0.2 s punch are over
    EXPECT_FALSE(Shown(t, "Bubble 1"));
    t.Seconds(1.0);  // the second entry's hide at 3 s
    EXPECT_FALSE(Shown(t, "Bubble 1"));
    EXPECT_EQ(NewOneShots(t, seen, "bubble"), 0);
}

// The look-mirror sequence from the first contact, whoever makes it, with
// a second contact in the middle that changes nothing.
TEST(LookMirrorTrigger, TheSequenceRunsOnceWithItsTimes) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(
        IntroFixture({{{"name", "Area"},
                       {"components", {{{"type", "LookMirrorTrigger"}, {"bubble1", "Bubble 1"}, {"bubble2", "Bubble 2"}}}}}})));
    auto* look = t.Find("Area")->GetComponent<LookMirrorTrigger>();
    auto* hero = t.Find("Hero")->GetComponent<PlayerIntroMovement>();
    auto* friendBody = t.Find("Friend")->GetComponent<engine::RigidBody>();
    t.Frames(1);
    t.Find("Friend")->GetComponent<IntroMiniTuffin>()->Walk();
    look->OnTriggerEnter2D(ColliderOf(t, "Friend"));  // the companion first
    struct Step {
        float at;
        bool bubble1, bubble2, heroMoving, friendFacesLeft, friendWalks;
    } steps[] = {
        {0.1f, true, false, false, false, false},   {2.9f, true, false, false, false, false},
        {3.25f, false, false, false, false, false}, {3.4f, false, true, false, true, false},
        {6.2f, false, true, false, true, false},    {6.6f, false, false, false, true, false},
        {8.2f, false, false, false, true, false},   {8.4f, false, false, true, false, true},
    };
    float now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        t.Seconds(s.at - now);
        now = s.at;
        if (s.at > 1 && s.at < 2) look->OnTriggerEnter2D(ColliderOf(t, "Hero"));
        if (s.at == 3.4f) look->OnTriggerEnter2D(ColliderOf(t, "Hero"));  // a second contact: nothing
        EXPECT_EQ(Shown(t, "Bubble 1"), s.bubble1);
        EXPECT_EQ(Shown(t, "Bubble 2"), s.bubble2);
        EXPECT_EQ(hero->isMoving, s.heroMoving);
        EXPECT_EQ(t.Find("Friend")->LocalScale().x < 0, s.friendFacesLeft);
        EXPECT_NEAR(friendBody->Velocity().x, s.friendWalks ? 1.5f : 0, 1e-4f);
    }
}

// Whichever figure enters the mirror vanishes where it stands with the pop
// and the effect; only the hero's entry loads the first level, 2 s later.
TEST(MirrorEvent, EachFigureVanishesAndTheHeroLoadsTheFirstLevel) {
    struct Case {
        const char* first;
        bool loads;
    } cases[] = {{"Friend", false}, {"Hero", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        TestRuntime t;
        ASSERT_TRUE(t.LoadBuildList());
        ASSERT_TRUE(t.BuildScene(
            IntroFixture({{{"name", "Mirror"},
                           {"position", {20, 40}},
                           {"components",
                            {{{"type", "MirrorEvent"}, {"vfx_SpawnMiniTuffin", "portal_burst"}, {"feedbackHeartBreak", "Mirror"}},
                             {{"type", "FeedbackPlayer"}, {"flashDuration", 0.3}}}}},
                          {{"name", "Crate"}, {"components", {{{"type", "BoxCollider"}}}}}}),
            "03_Intro", 19));
        auto* mirror = t.Find("Mirror")->GetComponent<MirrorEvent>();
        std::set<uint64_t> seen;
        t.Frames(1);
        mirror->OnTriggerEnter2D(ColliderOf(t, "Crate"));
        t.Frames(1);
        EXPECT_EQ(NewOneShots(t, seen, "pop_0"), 0) << "other colliders do nothing";

        const engine::Vec3 at = t.Find(c.first)->Position();
        mirror->OnTriggerEnter2D(ColliderOf(t, c.first));
        t.Frames(1);
        EXPECT_FALSE(t.Find(c.first)->ActiveSelf());
        const char* other = std::string(c.first) == "Hero" ? "Friend" : "Hero";
        EXPECT_TRUE(t.Find(other)->ActiveSelf()) << "the other figure is left standing";
        EXPECT_EQ(NewOneShots(t, seen, "pop_0"), 1);
        engine::SceneObject* burst = t.Find("Portal Burst");
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->Position().x, at.x) << "at the figure, not at the mirror";
        t.Seconds(1.9);
        EXPECT_EQ(t.scene().Name(), "03_Intro");
        t.Seconds(0.2);
        EXPECT_EQ(t.scene().Name(), c.loads ? "Level 1" : "03_Intro");
    }
}

}  // namespace

#include "engine/core/Application.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/OnScreenJoystick.h"
#include "engine/interface/RectTransform.h"
#include "player/TouchInputController.h"

namespace {

// With touch controls the stick waits off its place until the hero is
// freed at 5 s and slides in; without them there is no touch layer at all.
TEST(IntroManager, TheTouchStickSlidesInWhenTheHeroIsFreed) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "keyboard");
        TestRuntime test;
        engine::App().touchControls = touch;
        ASSERT_TRUE(LoadIntro(test));
        auto* layer = test.scene().FindObjectOfType<TouchInputController>();
        ASSERT_EQ(layer != nullptr, touch);
        if (!touch) continue;
        auto* rect = layer->Joystick()->Owner().GetComponent<engine::RectTransform>();
        const engine::Vec2 place = rect->anchoredPosition;  // before the intro's first frame
        test.Seconds(4.9);
        EXPECT_LT(rect->anchoredPosition.y, place.y - 500) << "waiting below its place";
        test.Seconds(0.7);
        EXPECT_NEAR(rect->anchoredPosition.x, place.x, 0.01f);
        EXPECT_NEAR(rect->anchoredPosition.y, place.y, 0.01f);
    }
}

// A finger has neither Fire2 nor Cancel: with touch controls a Skip button
// in the top-right corner loads the first level when tapped, whether the
// hero walks or is held; without them it is not shown and a tap there does
// nothing.
TEST(IntroManager, TheSkipButtonIsAFingersWayToTheFirstLevel) {
    struct Case {
        bool touch;
        float after;  // seconds into the intro
    } cases[] = {{true, 0.5f}, {true, 3.0f}, {true, 8.0f}, {false, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.touch ? "touch" : "keyboard") + " at " + std::to_string(c.after));
        TestRuntime test;
        engine::App().touchControls = c.touch;
        ASSERT_TRUE(LoadIntro(test));
        engine::SceneObject* button = test.Find("Touch Canvas/Skip Button");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->ActiveInHierarchy(), c.touch);
        if (c.touch) {
            // The stick steers the walk; the level's other buttons have nothing to do here.
            for (const char* name : {"Joystick", "Punch Button", "Shift Button", "Pause Button", "Restart Button"}) {
                engine::SceneObject* control = test.Find(std::string("Touch Canvas/Touch Layer/Controls/") + name);
                ASSERT_NE(control, nullptr) << name;
                EXPECT_EQ(control->ActiveInHierarchy(), std::string(name) == "Joystick") << name;
            }
        }
        const engine::Vec2 at = engine::Canvas::CanvasToWindow(engine::CanvasRectOf(*button).Center());
        EXPECT_GT(at.x, 1280 * 0.75f) << "on the right";
        EXPECT_LT(at.y, 720 * 0.25f) << "at the top";
        test.Frames(static_cast<int>(c.after * 60), Right());
        ASSERT_EQ(test.scene().Name(), "03_Intro");
        engine::InputFrame finger;
        finger.touches = {at};
        test.Frames(3, finger);
        test.Frames(2);
        EXPECT_EQ(test.scene().Name(), c.touch ? "Level 1" : "03_Intro");
    }
}

}  // namespace
