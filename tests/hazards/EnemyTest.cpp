/*
 * Checks whom the enemy kills by touch, what its death leaves behind, and how the gear turns over
 * time. The contact tests run the shipped enemy in a small world and read the died flags of those
 * it may have met. The death tests use a bare enemy and call Die directly, then step frames
 * through the sound recorder so that one-shot sounds are counted. The gear tests compare its
 * rotation at chosen moments.
 */
#include "hazards/Enemy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HazardWorld.h"
#include "engine/core/Log.h"
#include "hazards/Gear.h"
#include "levels/Target.h"
#include "player/Player.h"

using hazardworld::At;
using hazardworld::json;
using hazardworld::Victim;

namespace {

// One thing for the enemy to land on and who should be dead afterwards. The two flags are read
// only if an object named Hero or Target is in the scene.
struct BumpCase {
    const char* name;
    json below;  // what the enemy falls onto, at (0, 0)
    bool heroDies, targetDies;
};

// The shipped enemy dropped from (0, 2) onto something.
TEST(Enemy, ABumpKillsTheHeroOrTheGoalCreatureAndNothingElse) {
    const BumpCase cases[] = {
        {"the hero", Victim("Player", "Hero", 0, 0), true, false},
        {"the goal creature", Victim("Target", "Target", 0, 0), false, true},
        {"a block", At("block", "Block", 0, 0), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime test;
        // The bystander is the same kind of victim as the hero but stands four units aside, so it
        // shows that a kill needs contact.
        ASSERT_TRUE(blockworld::Build(
            test, {blockworld::Services(), c.below, At("enemy", "Enemy", 0, 2), Victim("Player", "Bystander", 4, 0)}));
        test.Seconds(1.5);
        // A scene holds at most one of Hero and Target, and the block row has neither, so both
        // lookups may come back null.
        if (auto* hero = test.Find("Hero")) {
            EXPECT_EQ(hero->GetComponent<Player>()->died, c.heroDies);
        }
        if (auto* target = test.Find("Target")) {
            EXPECT_EQ(target->GetComponent<Target>()->died, c.targetDies);
        }
        EXPECT_FALSE(test.Find("Bystander")->GetComponent<Player>()->died);
        ASSERT_NE(test.Find("Enemy"), nullptr) << "the enemy survives the bump";
    }
}

TEST(Enemy, TheHeroWalkingIntoItDies) {
    TestRuntime test;
    json objects = {blockworld::Services(), At("hero", "Player", 0, 1), At("enemy", "Enemy", 3, 1)};
    blockworld::GroundRow(objects, -3, 8, 0);
    ASSERT_TRUE(blockworld::Build(test, objects));
    engine::InputFrame right;
    right.axes["Horizontal"] = 1;
    // Ninety frames are 1.5 s of walking right towards the enemy three units away.
    test.Frames(90, right);
    EXPECT_TRUE(test.Find("Player")->GetComponent<Player>()->died);
}

// A bare enemy without a body, so it stays at (2, 3) and the burst can be compared with that exact
// place. The Ref turns false once the object is really gone, which lets a test hold it across the
// death.
class EnemyDieTest : public ::testing::Test {
protected:
    void Build(const std::string& vfx) {
        json enemy = {{"name", "Enemy"},
                      {"tag", "Enemy"},
                      {"layer", "Enemy"},
                      {"position", {2, 3}},
                      {"components", {{{"type", "BoxCollider"}}, {{"type", "Enemy"}, {"VFX_ParticlesDie", vfx}}}}};
        ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), enemy}));
        sounds.Frames(test, 1);
        self = test.Find("Enemy");
    }
    Enemy& enemy() { return *self->GetComponent<Enemy>(); }
    TestRuntime test;
    engine::Ref<engine::SceneObject> self;
    hazardworld::Sounds sounds;
};

TEST_F(EnemyDieTest, BurstsWhereItDiedSplashesAndIsGoneAtTheEndOfTheFrame) {
    Build("vfx_enemy_die");
    enemy().Die();
    engine::SceneObject* burst = test.Find("Enemy Die VFX");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->Position(), engine::Vec3(2, 3, 0));
    EXPECT_EQ(burst->LocalRotation(), 0);
    ASSERT_TRUE(self) << "removed at the end of the frame";
    EXPECT_TRUE(self->PendingDestroy());
    // Goes through the recorder, not the runtime directly, because a sound is counted only if a
    // scan finds its object.
    sounds.Frames(test, 1);
    EXPECT_FALSE(self);
    EXPECT_EQ(sounds.Count("splash"), 1);
    // With the one frame above, this is about 2.82 s after the death; the next wait reaches 3.12
    // s, so the two checks enclose the 3 s life of the burst.
    test.Seconds(2.8);
    EXPECT_NE(test.Find("Enemy Die VFX"), nullptr);
    test.Seconds(0.3);
    EXPECT_EQ(test.Find("Enemy Die VFX"), nullptr) << "the burst goes 3 s after the death";
}

// Removal waits for the end of the frame, so the second call still finds a live component and Die
// runs in full again.
TEST_F(EnemyDieTest, TwoDeathsInOneFrameBurstAndSplashTwice) {
    Build("vfx_enemy_die");
    enemy().Die();
    enemy().Die();
    int bursts = 0;
    for (auto& r : test.scene().Roots()) bursts += r->name == "Enemy Die VFX";
    EXPECT_EQ(bursts, 2);
    sounds.Frames(test, 1);
    EXPECT_EQ(sounds.Count("splash"), 2);
}

TEST_F(EnemyDieTest, WithoutAnEffectItJustGoesWithTheSplash) {
    Build("");
    // Taken before the death, so it includes the enemy itself. An unwanted burst would make the
    // later count one higher.
    size_t before = test.scene().Roots().size();
    enemy().Die();
    sounds.Frames(test, 1);
    EXPECT_FALSE(self);
    EXPECT_EQ(sounds.Count("splash"), 1);
    EXPECT_EQ(test.scene().Roots().size(), before) << "one sound in, the enemy out, no burst";
}

struct GearCase {
    double seconds;  // since the scene started
    float angle;
};

// The first turn comes at the start and the next ones 3 s apart: at 9.8 s there have been turns at
// 0, 3, 6 and 9, giving 4 * 20 = 80.
TEST(Gear, SnapsOnByItsAngleEveryLoopDelayTheSameWay) {
    const GearCase cases[] = {
        {0.5, 20}, {2.9, 20}, {3.5, 40}, {5.9, 40}, {6.5, 60}, {9.8, 80},
    };
    TestRuntime test;
    ASSERT_TRUE(blockworld::Build(test, {{{"name", "Gear"}, {"components", {{{"type", "Gear"}}}}}}));
    double now = 0;
    for (const auto& c : cases) {
        // The table holds times since the start, so only the difference from the previous row is
        // run; the rows must stay in rising order.
        test.Seconds(c.seconds - now);
        now = c.seconds;
        EXPECT_FLOAT_EQ(test.Find("Gear")->LocalRotation(), c.angle) << "at " << c.seconds << " s";
    }
}

// Starting at 50, a relative first turn would give 20; the expected -30 shows that the angle is
// set outright.
TEST(Gear, TheFirstTurnGoesToTheAbsoluteAngleAndFrozenTimeHoldsIt) {
    TestRuntime test;
    json gear = {
        {"name", "Gear"}, {"rotation", 50}, {"components", {{{"type", "Gear"}, {"rotationDegree", -30}, {"loopDelay", 1}}}}};
    // The explicit array keeps the single object wrapped in a list, since a brace list with one
    // JSON value can collapse into that value.
    ASSERT_TRUE(blockworld::Build(test, json::array({gear})));
    test.Seconds(0.5);
    EXPECT_FLOAT_EQ(test.Find("Gear")->LocalRotation(), -30);
    test.runtime().time.timeScale = 0;
    test.Seconds(3);
    EXPECT_FLOAT_EQ(test.Find("Gear")->LocalRotation(), -30);
    test.runtime().time.timeScale = 1;
    // Only 0.5 + 1 = 1.5 s of scaled time has passed, so exactly one more turn is due. Had the
    // frozen 3 s counted, the gear would be well beyond -60.
    test.Seconds(1);
    EXPECT_FLOAT_EQ(test.Find("Gear")->LocalRotation(), -60);
}

}  // namespace
