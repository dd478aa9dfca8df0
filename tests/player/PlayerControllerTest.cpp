#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "player/Player.h"
#include "support/TestRuntime.h"

namespace {

TEST(PlayerRules, TrimZeroesTheWeakerAxisAndATieKeepsBoth) {
    struct Case {
        float h, v, trim, expectH, expectV;
    } cases[] = {
        {1, 0, 1, 1, 0},    {0, -1, 1, 0, -1},     {1, 1, 1, 1, 1},  // tie keeps both
        {1, 1, 0.5f, 1, 0}, {0.4f, 1, 0.5f, 0, 1}, {0.5f, 1, 0.5f, 0.5f, 1}, {-0.7f, 0.3f, 2, -0.7f, 0}, {0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        float h = c.h, v = c.v;
        Player::TrimAxes(h, v, c.trim);
        EXPECT_EQ(h, c.expectH) << c.h << "," << c.v << " trim " << c.trim;
        EXPECT_EQ(v, c.expectV) << c.h << "," << c.v << " trim " << c.trim;
    }
}

TEST(PlayerRules, PunchGoesWhereTheStrongerAxisPointsAndOnlyForward) {
    struct Case {
        float h, v;
        const char* facing;
        int expected;  // 0 above, 1 front, 2 below, -1 none
    } cases[] = {
        {0, 1, "right", 0},        {0, -1, "left", 2},        {1, 0, "right", 1},
        {-1, 0, "left", 1},        {-1, 0, "right", -1},  // backwards: no punch (the hero does not turn while busy)
        {1, 0, "left", -1},        {1, 1, "right", -1},   // a tie chooses nothing
        {0, 0, "right", -1},                              // the button alone does nothing
        {0.9f, -0.2f, "right", 1}, {0.2f, -0.9f, "right", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Player::PunchDirection(c.h, c.v, c.facing), c.expected) << c.h << "," << c.v << " " << c.facing;
}

// The hero template on a strip of ground, with an optional ladder and an
// optional one-cell hole in the strip.
class PlayerMovementTest : public ::testing::Test {
protected:
    static constexpr int NO_HOLE = 99;
    void Build(engine::Vec2 hero, bool ladder, int holeAt = NO_HOLE) {
        nlohmann::json objects = nlohmann::json::array();
        for (int x = -3; x <= 3; ++x)
            if (x != holeAt) objects.push_back({{"prefab", "ground"}, {"name", "G" + std::to_string(x)}, {"position", {x, 0}}});
        if (ladder)
            for (int y = 1; y <= 4; ++y)
                objects.push_back({{"prefab", "ladder"}, {"name", "L" + std::to_string(y)}, {"position", {0, y}}});
        objects.push_back({{"prefab", "hero"}, {"position", {hero.x, hero.y}}});
        ASSERT_TRUE(test.BuildScene({{"objects", objects}}));
        player = test.Find("Player")->GetComponent<Player>();
        body = test.Find("Player")->GetComponent<engine::RigidBody>();
        animator = test.Find("Player")->GetComponent<engine::Animator>();
    }
    engine::InputFrame Input(float h, float v) {
        engine::InputFrame f;
        f.axes["Horizontal"] = h;
        f.axes["Vertical"] = v;
        return f;
    }
    TestRuntime test;
    Player* player = nullptr;
    engine::RigidBody* body = nullptr;
    engine::Animator* animator = nullptr;
};

TEST_F(PlayerMovementTest, GroundedWalkTurnsAndWalks) {
    Build({0, 1}, false);
    test.Frames(20);  // settle on the ground
    test.Frames(3, Input(-1, 0));
    EXPECT_TRUE(player->isGrounded);
    EXPECT_EQ(player->facingDirection, "left");
    EXPECT_FLOAT_EQ(body->Velocity().x, -2);
    EXPECT_TRUE(animator->GetBool(Player::WALKING));
    EXPECT_LT(test.Find("Player")->LocalScale().x, 0) << "facing left mirrors the hero";
    test.Frames(3);
    EXPECT_EQ(body->Velocity().x, 0);
    EXPECT_TRUE(body->XLocked()) << "standing still locks x";
    EXPECT_FALSE(animator->GetBool(Player::WALKING));
}

TEST_F(PlayerMovementTest, LadderFootClimbsAndTheAirClimbUsesBothAxes) {
    Build({0, 1}, true);
    test.Frames(20);
    ASSERT_TRUE(player->isLadder);
    test.Frames(10, Input(0, 1));  // at the foot: up climbs with gravity on
    EXPECT_GT(test.Find("Player")->Position().y, 1.2f);
    test.Frames(10, Input(0, 1));
    EXPECT_FALSE(player->isGrounded);
    EXPECT_TRUE(animator->GetBool(Player::CLIMBING));
    EXPECT_EQ(body->GravityScale(), 0);
    test.Frames(2, Input(0.6f, 0));
    EXPECT_NEAR(body->Velocity().x, 1.2f, 1e-5);
    EXPECT_NEAR(body->Velocity().y, 0, 1e-5);
    EXPECT_NEAR(animator->GetFloat(Player::ANIM_SPEED), 0.3f, 1e-5);
}

TEST_F(PlayerMovementTest, OffALedgeTheHeroDropsStraightDown) {
    Build({3.4f, 3}, false);  // over the edge of the strip, in the air
    test.Frames(2, Input(1, 0));
    EXPECT_FALSE(player->isGrounded);
    EXPECT_EQ(body->Velocity().x, 0) << "no control in the air";
    EXPECT_TRUE(body->XLocked());
    EXPECT_TRUE(animator->GetBool(Player::FALLING));
    float x = test.Find("Player")->Position().x;
    test.Frames(30, Input(1, 0));
    EXPECT_EQ(test.Find("Player")->Position().x, x);
    EXPECT_LT(test.Find("Player")->Position().y, 2);
}

TEST_F(PlayerMovementTest, PunchWithoutABlockCostsNothingAndDeathIsOnce) {
    Build({0, 1}, false);
    test.Frames(20);
    engine::InputFrame punch = Input(0, 0);
    punch.buttons = {"Fire1"};
    test.Frames(3, punch);
    EXPECT_FALSE(player->isPunching) << "the button alone does nothing";
    punch.axes["Vertical"] = -1;  // ground below is not breakable
    test.Frames(3, punch);
    EXPECT_FALSE(player->isPunching);

    player->Die();
    player->Die();
    EXPECT_TRUE(player->died);
    EXPECT_EQ(player->RunningRoutines(), 1u) << "a second death starts no second reload";
    EXPECT_FALSE(test.Find("Player")->GetComponent<engine::Collider>()->Enabled());
}

}  // namespace

namespace {

TEST_F(PlayerMovementTest, WalkingOffALedgeDropsTheHero) {
    Build({1, 1}, false);  // the strip ends at x = 3.5
    test.Frames(20);
    engine::InputFrame right;
    right.axes["Horizontal"] = 1;
    test.Frames(150, right);
    EXPECT_LT(test.Find("Player")->Position().y, 0) << "the hero must not hang on the corner";
    EXPECT_LT(test.Find("Player")->Position().x, 4.2f) << "it drops straight down";
}

}  // namespace

namespace {

// The feet stand 0.01 inside the body's sides, and the body's lower corners
// are bevelled: with both feet just past the rim of a hole, the bevel still
// rests on the rim's corner. Held in x there, the hero hung in the air.
TEST_F(PlayerMovementTest, NeitherFootOnTheRimOfAOneCellHoleTheHeroFallsIn) {
    struct Case {
        float x, h;
        const char* what;
    } cases[] = {
        {0.205f, 0, "placed just past the right rim"},  {0.2075f, 0, "placed a little further past the right rim"},
        {-0.2075f, 0, "placed just past the left rim"}, {1.2075f, -1, "walking left into the hole"},
        {-1.2075f, 1, "walking right into the hole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build({c.x, 1.015f}, false, 0);  // the hole spans x -0.5..0.5
        test.Frames(90, Input(c.h, 0));
        engine::SceneObject* hero = test.Find("Player");
        EXPECT_LT(hero->Position().y, 0) << "the hero hangs on the rim at x " << hero->Position().x;
        EXPECT_LT(std::fabs(hero->Position().x), 0.21f) << "it drops inside the hole";
    }
}

}  // namespace
