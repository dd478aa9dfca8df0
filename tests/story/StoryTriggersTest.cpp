// Story texts and pictures in trigger areas, the outro's companion at the
// portal, and the ending's timeline in the shipped ending scene.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/interface/TextLabel.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "story/EndCollision.h"
#include "story/OutroTrigger.h"
#include "story/TriggerFadeSprite.h"
#include "story/TriggerFadeText.h"
#include "support/ColliderOf.h"
#include "support/OneShots.h"
#include "support/TestRuntime.h"

using nlohmann::json;

namespace {

json Services() { return {{"name", "Services"}, {"components", {{{"type", "SFXManager"}}}}}; }
json Figure(const std::string& name, const std::string& tag, json at = {50, 50}) {
    return {{"name", name}, {"tag", tag}, {"position", at}, {"components", {{{"type", "BoxCollider"}, {"size", {0.5, 0.5}}}}}};
}

// A story text appears on the hero's first entry only; with fadeOut it
// goes when the hero leaves and never comes back, without it it stays.
TEST(TriggerFadeText, ShownOnceOnTheHerosFirstEntry) {
    struct Case {
        bool fadeOut;
        float alphaAfterLeaving;
    } cases[] = {{true, 0}, {false, 0.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fadeOut ? "fades out" : "stays");
        TestRuntime t;
        json text = {{"name", "Story"},
                     {"components",
                      {{{"type", "TextLabel"}, {"text", "Story"}, {"color", {1, 1, 1, 0.9}}},
                       {{"type", "TriggerFadeText"}, {"fadeOut", c.fadeOut}}}}};
        ASSERT_TRUE(t.BuildScene({{"objects", {Services(), Figure("Hero", "Player"), Figure("Crate", "Untagged"), text}}}));
        auto* story = t.Find("Story")->GetComponent<TriggerFadeText>();
        auto alpha = [&] { return t.Find("Story")->GetComponent<engine::TextLabel>()->color.a; };
        std::set<uint64_t> seen;
        EXPECT_EQ(alpha(), 0);

        story->OnTriggerEnter2D(ColliderOf(t, "Crate"));
        t.Seconds(0.6);
        EXPECT_EQ(alpha(), 0) << "only the hero shows it";

        story->OnTriggerEnter2D(ColliderOf(t, "Hero"));
        t.Seconds(0.6);
        EXPECT_FLOAT_EQ(alpha(), 0.9f);
        EXPECT_EQ(NewOneShots(t, seen, "notification"), 1);

        story->OnTriggerExit2D(ColliderOf(t, "Hero"));
        t.Seconds(0.6);
        EXPECT_FLOAT_EQ(alpha(), c.alphaAfterLeaving);

        story->OnTriggerEnter2D(ColliderOf(t, "Hero"));
        t.Seconds(0.6);
        EXPECT_FLOAT_EQ(alpha(), c.alphaAfterLeaving) << "a second entry shows nothing";
        EXPECT_EQ(NewOneShots(t, seen, "notification"), 0) << "and plays no sound";
    }
}

// Every entry of the hero fades all story pictures in with the sound; every
// exit fades them out.
TEST(TriggerFadeSprite, EachEntryShowsEveryStoryPictureAgain) {
    TestRuntime t;
    auto picture = [](const std::string& name, float a) {
        return json{{"name", name}, {"components", {{{"type", "Sprite"}, {"color", {1, 1, 1, a}}}, {{"type", "FadeSprite"}}}}};
    };
    json area = {{"name", "Area"}, {"components", {{{"type", "TriggerFadeSprite"}}}}};
    ASSERT_TRUE(t.BuildScene(
        {{"objects",
          {Services(), Figure("Hero", "Player"), Figure("Crate", "Untagged"), picture("A", 1), picture("B", 0.5f), area}}}));
    auto* trigger = t.Find("Area")->GetComponent<TriggerFadeSprite>();
    auto alpha = [&](const char* name) { return t.Find(name)->GetComponent<engine::Sprite>()->color.a; };
    std::set<uint64_t> seen;
    t.Frames(1);
    for (int entry = 1; entry <= 2; ++entry) {
        SCOPED_TRACE(entry);
        trigger->OnTriggerEnter2D(ColliderOf(t, "Crate"));
        t.Seconds(0.6);
        EXPECT_EQ(alpha("A"), 0) << "only the hero shows them";
        trigger->OnTriggerEnter2D(ColliderOf(t, "Hero"));
        t.Seconds(0.6);
        EXPECT_FLOAT_EQ(alpha("A"), 1);
        EXPECT_FLOAT_EQ(alpha("B"), 0.5f);
        EXPECT_EQ(NewOneShots(t, seen, "notification"), 1);
        trigger->OnTriggerExit2D(ColliderOf(t, "Hero"));
        t.Seconds(0.6);
        EXPECT_EQ(alpha("A"), 0);
        EXPECT_EQ(alpha("B"), 0);
    }
}

// The outro puts the companion at the portal with one effect on the hero's
// first entry; later entries and other colliders do nothing.
TEST(OutroTrigger, PlacesTheCompanionAtThePortalOnce) {
    TestRuntime t;
    json area = {
        {"name", "Area"},
        {"components",
         {{{"type", "OutroTrigger"}, {"miniTuffin", "Friend"}, {"portalTransform", "Portal"}, {"effect", "portal_burst"}}}}};
    ASSERT_TRUE(t.BuildScene({{"objects",
                               {Figure("Hero", "Player"),
                                Figure("Crate", "Untagged"),
                                Figure("Friend", "Target", {0, 30}),
                                {{"name", "Portal"}, {"position", {6, -4}}},
                                area}}}));
    auto* outro = t.Find("Area")->GetComponent<OutroTrigger>();
    auto effects = [&] {
        int n = 0;
        for (auto& r : t.scene().Roots()) n += r->name == "Portal Burst";
        return n;
    };
    outro->OnTriggerEnter2D(ColliderOf(t, "Crate"));
    EXPECT_EQ(t.Find("Friend")->Position().y, 30);
    EXPECT_EQ(effects(), 0);
    outro->OnTriggerEnter2D(ColliderOf(t, "Hero"));
    t.Frames(1);
    EXPECT_EQ(t.Find("Friend")->Position().x, 6);
    EXPECT_EQ(t.Find("Friend")->Position().y, -4);
    EXPECT_EQ(effects(), 1);
    t.Find("Friend")->SetPosition({1, 1, 0});
    outro->OnTriggerEnter2D(ColliderOf(t, "Hero"));
    t.Frames(1);
    EXPECT_EQ(t.Find("Friend")->Position().x, 1) << "the second entry leaves the companion where it is";
    EXPECT_EQ(effects(), 1);
}

// The shipped ending: the hero walks to the companion at the portal; the
// white screen, the closing text and the end sound come 2 s after the
// touch, the start screen 7 s after it.
TEST(EndCollision, WhiteScreenAtTwoSecondsStartScreenAtSeven) {
    TestRuntime test;
    ASSERT_TRUE(test.LoadBuildList());
    const int ending = test.runtime().scenes->IndexOf("99_Ending");
    ASSERT_GE(ending, 0);
    ASSERT_TRUE(test.runtime().scenes->LoadNow(ending));
    engine::InputFrame right;
    right.axes["Horizontal"] = 1;
    auto* end = test.Find("Mini Tuffin")->GetComponent<EndCollision>();
    ASSERT_NE(end, nullptr);
    int frames = 0;
    while (!end->touchedTuffin && frames < 60 * 20) test.Frames(1, right), ++frames;
    ASSERT_TRUE(end->touchedTuffin) << "the hero never reached the companion";
    std::set<uint64_t> seen;
    EXPECT_EQ(NewOneShots(test, seen, "win"), 1);

    struct Step {
        float seconds;  // after the touch
        bool white;     // white screen and closing text active
        const char* scene;
    } steps[] = {
        {1.9f, false, "99_Ending"}, {2.1f, true, "99_Ending"}, {6.9f, true, "99_Ending"}, {7.1f, true, "01_Start Screen"}};
    float at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        test.Frames(static_cast<int>((s.seconds - at) * 60 + 0.5f));
        at = s.seconds;
        EXPECT_EQ(test.scene().Name(), s.scene);
        if (std::string(s.scene) != "99_Ending") break;
        EXPECT_EQ(test.Find("White Screen")->ActiveSelf(), s.white);
        EXPECT_EQ(test.Find("Closing Text")->ActiveSelf(), s.white);
        EXPECT_EQ(NewOneShots(test, seen, "end"), s.seconds == 2.1f ? 1 : 0);
        EXPECT_EQ(NewOneShots(test, seen, "win"), 0) << "a later touch does nothing";
    }
}

}  // namespace
