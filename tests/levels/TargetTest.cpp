/*
 * Plays small scenes around the goal creature to check how it is crushed, how touching it
 * completes the level, and that a win cannot be undone by a later death. Build makes a strip of
 * ground with the target, a movable block and, if asked, the hero; tests then move objects or feed
 * stick input, step time and read component state and log counts. The last test needs no scene: it
 * shuffles short arrays under many seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "engine/core/Log.h"
#include "levels/CenterCollision.h"
#include "levels/LevelController.h"
#include "levels/LevelStart.h"
#include "levels/Target.h"
#include "player/Player.h"
#include "support/TestRuntime.h"

using engine::Log;

namespace {

// The members are public because the plain function pointers in the death test's table reach them
// through a TargetTest reference.
class TargetTest : public ::testing::Test {
public:
    // The ground lies at y = 0 from x = -2 to 5, and everything else starts one cell higher. The
    // hero at x = 0 has a clear walk to the target at x = 2, and the block waits at x = 6, away
    // from both. It may be called repeatedly: each call builds a new scene and renews the three
    // pointers, which belong to that scene.
    void Build(bool withHero) {
        nlohmann::json objects = {{{"name", "Level"}, {"components", {{{"type", "LevelController"}}, {{"type", "SceneLoader"}}}}},
                                  {{"prefab", "target"}, {"position", {2, 1}}},
                                  {{"prefab", "block"}, {"name", "Crusher"}, {"position", {6, 1}}}};
        for (int x = -2; x <= 5; ++x)
            objects.push_back({{"prefab", "ground"}, {"name", "G" + std::to_string(x)}, {"position", {x, 0}}});
        if (withHero) objects.push_back({{"prefab", "hero"}, {"position", {0, 1}}});
        ASSERT_TRUE(test.BuildScene({{"objects", objects}}, "Level", 3));
        target = test.Find("Target")->GetComponent<Target>();
        centre = test.Find("Target")->GetComponentInChildren<CenterCollision>();
        crusher = test.Find("Crusher");
    }
    TestRuntime test;
    Target* target = nullptr;
    CenterCollision* centre = nullptr;
    engine::SceneObject* crusher = nullptr;
};

TEST_F(TargetTest, ABlockInTheCentreCrushesAfterItsTimeAndLeavingResets) {
    Build(false);
    test.Frames(2);
    crusher->SetPosition({2, 1, 0});  // into the centre
    // Long enough for the count to start, too short for it to run out. With the 0.2 s below, this
    // brackets the crush time.
    test.Seconds(0.05);
    EXPECT_FALSE(target->died);
    EXPECT_LT(centre->timer, centre->baseTimer);
    EXPECT_GE(Log::Count("Center Collision!!"), 2);
    crusher->SetPosition({6, 1, 0});  // leaves: the whole count starts again
    test.Seconds(0.05);
    EXPECT_EQ(centre->timer, centre->baseTimer);
    crusher->SetPosition({2, 1, 0});
    test.Seconds(0.2);
    EXPECT_TRUE(target->died);
    EXPECT_TRUE(target->collisionStuck);
    // A crushed target also loses its collider, besides being marked as died.
    EXPECT_FALSE(test.Find("Target")->GetComponent<engine::Collider>()->Enabled());
}

TEST_F(TargetTest, TheHeroTouchingTwiceCompletesOnce) {
    Build(true);
    auto* lc = test.Find("Level")->GetComponent<LevelController>();
    engine::InputFrame right;
    right.axes["Horizontal"] = 1;
    // 90 frames are 1.5 s, which must cover the two cells from x = 0 to the target.
    test.Frames(90, right);  // walks into the goal creature and keeps pushing
    EXPECT_TRUE(lc->levelCompleted);
    engine::InputFrame left;
    left.axes["Horizontal"] = -1;
    test.Frames(20, left);
    test.Frames(40, right);  // touches it again
    // Outlasts the 2 s between the touch and the result, so a second completion would have been
    // logged by now.
    test.Seconds(3);
    EXPECT_EQ(Log::Count("Moved forward ONE level!"), 1);
}

// Once the goal is touched the result stands: a death in the 2 s before the
// result is taken reloads nothing, and the hero stays where the fade froze it.
TEST_F(TargetTest, ADeathAfterTheWinKeepsTheResultAndTheHeroStaysFrozen) {
    struct Case {
        const char* what;
        void (*kill)(TargetTest&);
    } cases[] = {
        {"hero dies", [](TargetTest& t) { t.test.Find("Player")->GetComponent<Player>()->Die(); }},
        {"goal creature dies", [](TargetTest& t) { t.target->Die(); }},
        {"goal creature crushed",
         [](TargetTest& t) {
             t.crusher->SetPosition({2, 1, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh scene, since the one before has been won.
        Build(true);
        ASSERT_TRUE(test.LoadBuildList());  // a reload would load the real level 3
        // Counts below are per case, so lines of the previous one must go.
        Log::Clear();
        auto* lc = test.Find("Level")->GetComponent<LevelController>();
        engine::InputFrame right;
        right.axes["Horizontal"] = 1;
        // Stops on the frame that completes the level, at most 2 s in, so the times that follow
        // are measured from the win.
        for (int i = 0; i < 120 && !lc->levelCompleted; ++i) test.Frames(1, right);
        ASSERT_TRUE(lc->levelCompleted);
        engine::Vec3 wonAt = test.Find("Player")->Position();
        test.Frames(6, right);
        c.kill(*this);
        engine::InputFrame left;
        left.axes["Horizontal"] = -1;
        // With the 6 frames above this is 1.1 s after the win, still inside the 2 s, so the scene
        // and its objects are there to inspect. One second is also far more than the crusher needs
        // on a target that can still die.
        test.Frames(60, left);
        EXPECT_LT(std::fabs(test.Find("Player")->Position().x - wonAt.x), 0.02f) << "frozen after the win";
        EXPECT_FALSE(test.Find("Player")->GetComponent<Player>()->died);
        EXPECT_FALSE(target->died);
        // Now 3.1 s after the win, past the moment the result is taken.
        test.Seconds(2);
        EXPECT_EQ(Log::Count("Moved forward ONE level!"), 1);
        EXPECT_EQ(Log::Count("Loaded scene 3 \"Level 3\""), 0) << "no reload";
    }
}

TEST(LevelStartShuffle, EveryOrderIsReachableAndNothingIsLost) {
    TestRuntime test;
    std::map<std::vector<int>, int> seen;
    for (uint64_t seed = 1; seed <= 600; ++seed) {
        // A fixed seed per round makes the tally the same on every run.
        engine::Rng().Seed(seed);
        std::vector<int> v = {0, 1, 2};
        auto& same = LevelStart::ShuffleBlocksArray(v);
        EXPECT_EQ(&same, &v) << "shuffled in place";
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2}));
        ++seen[v];
    }
    EXPECT_EQ(seen.size(), 6u) << "all 3! orders occur";
    // 600 shuffles over 6 orders average 100 each, so more than 60 leaves room for chance but
    // catches a lopsided shuffle.
    for (auto& [order, count] : seen) EXPECT_GT(count, 60) << "roughly uniform";
    // An empty array and a single element have nothing to swap and must come back with their size
    // unchanged.
    for (size_t n : {0u, 1u}) {
        std::vector<int> v(n, 7);
        EXPECT_EQ(LevelStart::ShuffleBlocksArray(v).size(), n);
    }
}

}  // namespace
