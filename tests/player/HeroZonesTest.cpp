// The hero template with its punch and shift zones, driven by input as a
// player would: the zones sit where the hero's punches and shifts land.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "player/PlayerSpecials.h"
#include "support/BlockWorld.h"

using blockworld::At;
using blockworld::Held;
using blockworld::json;
using engine::Log;

namespace {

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

// Zone aim with the hero off-centre: the punch hits the block over (or in
// front of) the hero's centre, whatever else the zone's width touches.
TEST_F(HeroZonesTest, ThePunchAimsAtTheCellOfTheHerosCentre) {
    struct Case {
        const char* what;
        float heroX;          // on a row of blocks at y = 1, columns 3, 4, 5
        bool breakableSides;  // columns 3 and 5 breakable too (else plain blocks)
        float v;              // -1 below, +1 above
        const char* broken;   // name of the block that must break
    } cases[] = {
        {"centred", 4.0f, false, -1, "X4"},
        {"off right", 4.3f, false, -1, "X4"},
        {"right edge of the cell", 4.45f, false, -1, "X4"},
        {"off left", 3.7f, false, -1, "X4"},
        {"left edge of the cell", 3.55f, false, -1, "X4"},
        {"off right, breakable neighbours", 4.4f, true, -1, "X4"},
        {"off left, breakable neighbours", 3.6f, true, -1, "X4"},
        {"over the right neighbour", 4.6f, true, -1, "X5"},
        {"above, off right", 4.35f, false, 1, "U4"},
        {"above, off left", 3.65f, true, 1, "U4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* side = c.breakableSides ? "block_breakable" : "block";
        const char* floatingSide = c.breakableSides ? "block_floating_breakable" : "block_floating";
        json objects = {At(side, "X3", 3, 1),         At("block_breakable", "X4", 4, 1),          At(side, "X5", 5, 1),
                        At(floatingSide, "U3", 3, 3), At("block_floating_breakable", "U4", 4, 3), At(floatingSide, "U5", 5, 3)};
        Build(objects);
        test.Find("Player")->SetPosition({c.heroX, 2.05f, 0});
        test.Seconds(0.3);
        ASSERT_NEAR(Hero().x, c.heroX, 0.02) << "standing where it was put";
        test.Frames(6, Held(0, c.v, {"Fire1"}));
        test.Seconds(0.5);
        for (const char* name : {"X3", "X4", "X5", "U3", "U4", "U5"})
            EXPECT_EQ(test.Find(name) == nullptr, std::string(name) == c.broken) << name;
    }
}

TEST_F(HeroZonesTest, PressedAgainstAWallThePunchBelowStillHits) {
    struct Case {
        float walk;  // the wall is on this side
    } cases[] = {{1}, {-1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk);
        json objects = {At("block_breakable", "X", 4, 1), At("block", "Wall", 4 + c.walk, 2),
                        At("block", "Under wall", 4 + c.walk, 1)};
        Build(objects);
        test.Find("Player")->SetPosition({4, 2.05f, 0});
        test.Seconds(0.3);
        test.Frames(30, Held(c.walk, 0));
        ASSERT_NEAR(Hero().x, 4 + 0.2f * c.walk, 0.05) << "pressed against the wall";
        test.Frames(6, Held(0, -1, {"Fire1"}));
        test.Seconds(0.5);
        EXPECT_EQ(test.Find("X"), nullptr);
        EXPECT_NE(test.Find("Under wall"), nullptr);
    }
}

TEST_F(HeroZonesTest, TheFrontPunchTakesTheRowOfTheHerosCentreOnALadder) {
    // Climbing between two rows, the front zone touches a block in each.
    json objects = {At("block_breakable", "Low", 4, 1), At("block_breakable", "High", 4, 2)};
    for (int y = 1; y <= 4; ++y) objects.push_back(At("ladder", "L" + std::to_string(y), 3, float(y)));
    Build(objects);
    test.Find("Player")->SetPosition({3, 1.7f, 0});
    test.Frames(1, Held(0, 0));
    ASSERT_NEAR(Hero().y, 1.7f, 0.05) << "held on the ladder";
    test.Frames(6, Held(1, 0, {"Fire1"}));
    test.Seconds(0.5);
    EXPECT_EQ(test.Find("High"), nullptr) << "the hero's centre is in the upper row";
    EXPECT_NE(test.Find("Low"), nullptr);
}

TEST_F(HeroZonesTest, HoldingPunchOnTheGroundStopsTheHero) {
    struct Case {
        const char* what;
        std::vector<std::string> buttons;
        float v;
    } cases[] = {{"punch alone", {"Fire1"}, 0}, {"punch and down over ground", {"Fire1"}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(json::array());
        test.Frames(30, Held(1, 0));
        ASSERT_GT(Hero().x, 1.5f) << "walking";
        test.Frames(1, Held(0, c.v, c.buttons));
        float stopped = Hero().x;
        test.Frames(120, Held(0, c.v, c.buttons));
        EXPECT_NEAR(Hero().x, stopped, 0.05) << "no glide while the punch is held";
    }
}

}  // namespace
