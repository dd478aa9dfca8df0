/*
 * Loads several scenes in a row into one runtime and checks which root objects survive. Weak
 * references taken in an early scene tell later whether the same object is still alive, while
 * counting roots by name shows that no duplicate remains. A kept object and a new copy share a
 * name, so the tests tell them apart by pointer. Loading a scene and running its first frame are
 * separate steps, because a copy is switched off during the load and destroyed in that frame. The
 * last test covers how the background picks its picture from a level number.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/Music.h"
#include "effects/GameBackground.h"
#include "effects/ObjectDestroyer.h"
#include "effects/Singelton.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "records/PlayerPrefsController.h"
#include "support/TestRuntime.h"

using nlohmann::json;

namespace {

// Counts live roots with this name. Objects marked for destruction may still be in the list, so
// they are skipped; the boolean adds 0 or 1.
int CountRoots(engine::Scene& scene, const std::string& name) {
    int n = 0;
    for (auto& r : scene.Roots()) n += r->name == name && !r->PendingDestroy();
    return n;
}

// The three kinds that keep the first copy across scene loads.
TEST(KeepFirstTest, FirstCopySurvivesLoadsAndLaterCopiesGoBeforeTheyStart) {
    for (const char* type : {"Music", "Singelton", "GameBackground"}) {
        SCOPED_TRACE(type);
        TestRuntime test;
        PlayerPrefsController::SetToggleMusic(1);
        json keeper = {{"name", "Keeper"}, {"components", {{{"type", type}}}}};
        ASSERT_TRUE(test.BuildScene({{"objects", {keeper}}}, "Level 1", 1));
        test.Frames(2);
        // Held as a reference rather than a raw pointer, so it can be tested after later loads
        // even if the object was destroyed.
        engine::Ref<engine::SceneObject> first = test.Find("Keeper");
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->KeepsAcrossLoads());

        ASSERT_TRUE(test.BuildScene({{"objects", {keeper}}}, "Level 2", 2));
        // Before the new scene's first frame the copy is already switched off.
        engine::Ref<engine::SceneObject> copy;
        // The survivor is among the new scene's roots under the same name, so the pointer
        // comparison is what singles out the copy.
        for (auto& r : test.scene().Roots())
            if (r->name == "Keeper" && r.get() != first.Get()) copy = r.get();
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->ActiveSelf());
        // Being built is not enough to start a behaviour: the copy is switched off before its
        // first frame, so it never gets to act alongside the survivor.
        for (auto* b : copy->GetComponents<engine::Behaviour>()) EXPECT_FALSE(b->Started());
        // One frame removes the copy and must leave the first object both alive and active.
        test.Frames(1);
        EXPECT_FALSE(copy);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->ActiveInHierarchy());

        // A scene without one keeps the survivor too.
        ASSERT_TRUE(test.BuildScene({{"objects", json::array()}}, "Level 3", 3));
        test.Frames(1);
        EXPECT_TRUE(first);
        EXPECT_EQ(CountRoots(test.scene(), "Keeper"), 1);
    }
}

TEST(KeepFirstTest, ObjectDestroyerClearsTheSurvivorsByName) {
    struct Case {
        bool destroyBackground, destroyMusic;
    };
    // All four flag combinations are tried, so clearing one survivor is also shown not to touch
    // the other.
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.destroyBackground) + std::to_string(c.destroyMusic));
        TestRuntime test;
        json level = {{"objects",
                       {{{"name", ObjectDestroyer::MUSIC}, {"components", {{{"type", "Music"}}}}},
                        {{"name", ObjectDestroyer::GAMEBACKGROUND}, {"components", {{{"type", "GameBackground"}}}}}}}};
        ASSERT_TRUE(test.BuildScene(level, "Level 1", 1));
        test.Frames(1);
        // The scene was built from the name constants but is searched by literal text, so the test
        // relies on both spelling the same names.
        engine::Ref<engine::SceneObject> music = test.Find("Music"), background = test.Find("Game Background");

        json menu = {{"objects",
                      {{{"name", "Destroyer"},
                        {"components",
                         {{{"type", "ObjectDestroyer"},
                           {"destroyBackground", c.destroyBackground},
                           {"destroyMusic", c.destroyMusic}}}}}}}};
        ASSERT_TRUE(test.BuildScene(menu, "01_Start Screen", 2));
        // The destroyer acts within the first frame of its scene. The references then read false
        // for what it cleared, hence the negated flags.
        test.Frames(1);
        EXPECT_EQ(static_cast<bool>(background), !c.destroyBackground);
        EXPECT_EQ(static_cast<bool>(music), !c.destroyMusic);

        // The next level brings fresh ones where they were cleared.
        ASSERT_TRUE(test.BuildScene(level, "Level 2", 3));
        test.Frames(1);
        // The count is 1 in every case: either the survivor stayed and the level's copy went, or
        // the survivor was cleared and the level's copy took its place.
        EXPECT_EQ(CountRoots(test.scene(), "Music"), 1);
        EXPECT_EQ(CountRoots(test.scene(), "Game Background"), 1);
        // Pointer identity tells those two cases apart. With destroyMusic false the object found
        // is the original one; with it true it is a new one.
        EXPECT_EQ(test.Find("Music") == music.Get(), !c.destroyMusic);
    }
}

TEST(KeepFirstTest, BackdropFollowsTheLevelTable) {
    TestRuntime test;
    json doc = {{"objects",
                 {{{"name", "Game Background"},
                   {"components", {{{"type", "GameBackground"}, {"bkg", "Game Background/Backdrop"}}}},
                   {"children", {{{"name", "Backdrop"}, {"components", {{{"type", "Sprite"}, {"image", "start"}}}}}}}}}}};
    ASSERT_TRUE(test.BuildScene(doc));
    auto& background = *test.Find("Game Background")->GetComponent<GameBackground>();
    engine::Sprite& bkg = *background.bkg;
    // Applied in order: each row starts from the picture the row before left.
    struct Row {
        int levelID;
        const char* image;
    };
    // Rows sit on both sides of the switches, such as 19 and 20, 40 and 41, or 45 and 46, and some
    // go back down to show that the picture can return. Past 50 the picture is left alone: 99
    // keeps backdrop_5, while 60, coming after level 0, keeps backdrop_1. Reordering the rows
    // would therefore change the expected values.
    const Row rows[] = {
        {1, "backdrop_1"},  {2, "backdrop_1"},  {4, "backdrop_2"},  {3, "backdrop_1"},  {19, "backdrop_2"},
        {20, "backdrop_3"}, {40, "backdrop_3"}, {41, "backdrop_4"}, {46, "backdrop_5"}, {45, "backdrop_4"},
        {50, "backdrop_5"}, {51, "backdrop_5"}, {99, "backdrop_5"}, {0, "backdrop_1"},  {60, "backdrop_1"},
    };
    for (const Row& r : rows) {
        background.UpdateGameBackground(r.levelID);
        EXPECT_EQ(bkg.image, r.image) << "level " << r.levelID;
    }
}

}  // namespace
