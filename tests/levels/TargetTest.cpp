#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "engine/Log.h"
#include "levels/CenterCollision.h"
#include "levels/LevelController.h"
#include "levels/LevelStart.h"
#include "levels/Target.h"
#include "support/TestRuntime.h"

using engine::Log;

namespace {

class TargetTest : public ::testing::Test {
protected:
    void Build(bool withHero) {
        nlohmann::json objects = {{{"name", "Level"}, {"components", {{{"type", "LevelController"}}, {{"type", "SceneLoader"}}}}},
                                  {{"prefab", "target"}, {"position", {2, 1}}},
                                  {{"prefab", "block"}, {"name", "Crusher"}, {"position", {6, 1}}}};
        for (int x = -2; x <= 5; ++x) objects.push_back({{"prefab", "ground"}, {"name", "G" + std::to_string(x)}, {"position", {x, 0}}});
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
    EXPECT_FALSE(test.Find("Target")->GetComponent<engine::Collider>()->Enabled());
}

TEST_F(TargetTest, TheHeroTouchingTwiceCompletesOnce) {
    Build(true);
    auto* lc = test.Find("Level")->GetComponent<LevelController>();
    engine::InputFrame right;
    right.axes["Horizontal"] = 1;
    test.Frames(90, right);  // walks into the goal creature and keeps pushing
    EXPECT_TRUE(lc->levelCompleted);
    engine::InputFrame left;
    left.axes["Horizontal"] = -1;
    test.Frames(20, left);
    test.Frames(40, right);  // touches it again
    test.Seconds(3);
    EXPECT_EQ(Log::Count("Moved forward ONE level!"), 1);
}

TEST(LevelStartShuffle, EveryOrderIsReachableAndNothingIsLost) {
    TestRuntime test;
    std::map<std::vector<int>, int> seen;
    for (uint64_t seed = 1; seed <= 600; ++seed) {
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
    for (auto& [order, count] : seen) EXPECT_GT(count, 60) << "roughly uniform";
    for (size_t n : {0u, 1u}) {
        std::vector<int> v(n, 7);
        EXPECT_EQ(LevelStart::ShuffleBlocksArray(v).size(), n);
    }
}

}  // namespace
