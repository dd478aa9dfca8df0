// The hero template with its punch and shift zones, driven by input as a
// player would: the zones sit where the hero's punches and shifts land.
#include <gtest/gtest.h>

#include <cmath>

#include "BlockWorld.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "player/PlayerSpecials.h"

using blockworld::At;
using blockworld::json;
using engine::Log;

namespace {

engine::InputFrame Held(float h, float v, std::vector<std::string> buttons = {}) {
    engine::InputFrame f;
    f.axes = {{"Horizontal", h}, {"Vertical", v}};
    f.buttons = std::move(buttons);
    return f;
}

class HeroZonesTest : public ::testing::Test {
protected:
    // Ground at y = 0 from x = -2 to 10, the hero standing at (1, 1).
    void Build(json objects) {
        objects.push_back(blockworld::Services());
        objects.push_back(At("hero", "Player", 1, 1));
        blockworld::GroundRow(objects, -2, 10, 0);
        ASSERT_TRUE(blockworld::Build(test, objects));
        blockworld::GravityOn(test);
        test.Seconds(0.3);  // the hero settles on its feet
    }
    engine::Vec3 Hero() { return test.Find("Player")->Position(); }
    TestRuntime test;
};

TEST_F(HeroZonesTest, DownAndPunchBreaksTheBlockUnderTheHero) {
    json objects = {At("block_breakable", "X", 4, 1), At("block", "Step", 5, 1)};
    Build(objects);
    // Stand the hero on top of the breakable block.
    test.Find("Player")->SetPosition({4, 2.05f, 0});
    test.Seconds(0.3);
    ASSERT_NEAR(Hero().y, 2, 0.05) << "standing on the block";
    Log::Clear();
    test.Frames(6, Held(0, -1, {"Fire1"}));
    EXPECT_EQ(Log::Count("Blocks: 1"), 1) << "one punch, then the hero is locked";
    test.Seconds(1);
    EXPECT_EQ(test.Find("X"), nullptr);
    EXPECT_NEAR(Hero().y, 1, 0.05) << "the hero drops into the gap";
    EXPECT_NE(test.Find("Step"), nullptr) << "the neighbour is not hit";
}

TEST_F(HeroZonesTest, WalkingIntoASpecialCollectsItAndShiftPushesTheRow) {
    json objects = {At("block_special", "S", 3, 1), At("block", "A", 6, 1), At("block", "B", 7, 1)};
    Build(objects);
    auto& specials = *test.Find("Player")->GetComponent<PlayerSpecials>();
    test.Frames(45, Held(1, 0));
    EXPECT_EQ(test.Find("S"), nullptr);
    EXPECT_TRUE(specials.shiftBlocksCollected);
    test.Frames(120, Held(1, 0));  // up against block A
    ASSERT_LT(std::fabs(Hero().x - 5.2f), 0.1f);
    test.Frames(2, Held(0, 0, {"Fire3"}));
    test.Seconds(1);
    EXPECT_FALSE(specials.shiftBlocksCollected);
    EXPECT_EQ(test.Find("A")->Position(), engine::Vec3(7, 1, 0));
    EXPECT_EQ(test.Find("B")->Position(), engine::Vec3(8, 1, 0));
}

}  // namespace
