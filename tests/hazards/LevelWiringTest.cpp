// The level flow switches enemies with the other actors and darkens every
// laser before a construct level's blocks fly away.
#include <gtest/gtest.h>

#include <string>

#include "HazardWorld.h"
#include "hazards/Enemy.h"
#include "hazards/Laser.h"
#include "hazards/LaserCharge.h"
#include "levels/LevelEnd.h"
#include "levels/LevelStart.h"

using hazardworld::At;
using hazardworld::json;
using hazardworld::Victim;

namespace {

// The start is not a construct level but the end is, so the teardown path under test is the
// construct one. The charge sits one cell left of the laser, next to its emitter, and lights it
// without help from the test.
class LevelWiringTest : public ::testing::Test {
protected:
    void Build() {
        json level = {{"name", "Level"},
                      {"components",
                       {{{"type", "LevelController"}},
                        {{"type", "LevelStart"}, {"isConstructLevel", false}},
                        {{"type", "LevelEnd"}, {"isConstructLevel", true}},
                        {{"type", "SceneLoader"}}}}};
        json objects = {level,
                        blockworld::Services(),
                        Victim("Player", "Hero", -5, 5),
                        Victim("Target", "Target", 8, 5),
                        Victim("Enemy", "Enemy A", 6, 5),
                        Victim("Enemy", "Enemy B", 7, 5),
                        At("laser_floating", "Laser", 0, 0),
                        At("laser_charge_floating", "Charge", -1, 0)};
        ASSERT_TRUE(test.BuildScene(json{{"objects", objects}}, "Level", 3));
    }
    bool Active(const std::string& path) { return test.Find(path)->ActiveSelf(); }
    TestRuntime test;
};

// Active reads a switched-off enemy through Find, so Find does return inactive objects here. The
// nullptr after the teardown therefore means the enemies have left the scene and are not just
// hidden.
TEST_F(LevelWiringTest, EnemiesAppearWithTheHeroAndVanishAtTheTeardown) {
    Build();
    EXPECT_EQ(test.Find("Level")->GetComponent<LevelStart>()->enemys.size(), 2u);
    test.Frames(1);
    EXPECT_FALSE(Active("Enemy A"));
    EXPECT_FALSE(Active("Enemy B"));
    test.Seconds(0.3);
    EXPECT_TRUE(Active("Hero"));
    EXPECT_TRUE(Active("Enemy A"));
    EXPECT_TRUE(Active("Enemy B"));

    test.Find("Level")->GetComponent<LevelEnd>()->EndSene();
    test.Frames(1);
    EXPECT_EQ(test.Find("Enemy A"), nullptr);
    EXPECT_EQ(test.Find("Enemy B"), nullptr);
    EXPECT_EQ(test.Find("Hero"), nullptr);
}

TEST_F(LevelWiringTest, TheTeardownSwitchesEveryChargeOffForGood) {
    Build();
    LevelEnd& end = *test.Find("Level")->GetComponent<LevelEnd>();
    ASSERT_EQ(end.laserCharges.size(), 1u);
    // Long enough for the charge to light the laser by itself; the ASSERT_TRUE below makes sure
    // there is a lit laser to darken.
    test.Seconds(2.5);
    Laser& laser = *test.Find("Laser/Emitter")->GetComponent<Laser>();
    ASSERT_TRUE(laser.laserEnabled);
    end.EndSene();
    // No frame runs between EndSene and these checks, so the laser and the charge must go off
    // within the call. The half second afterwards shows that the charge does not light the laser
    // again.
    EXPECT_FALSE(laser.laserEnabled);
    EXPECT_FALSE(test.Find("Charge/Laser Charge")->GetComponent<LaserCharge>()->enableCharge);
    test.Seconds(0.5);
    EXPECT_FALSE(laser.laserEnabled);
}

}  // namespace
