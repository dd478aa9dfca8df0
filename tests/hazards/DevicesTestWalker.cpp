// Walking creatures: the move table, the turn check and its pause, the pause
// from punches, and the shipped walker walking in a small world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "hazards/AutoMove.h"
#include "player/Punch.h"
#include "support/TestRuntime.h"

using engine::Log;
using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

namespace {

// A collider standing in for level geometry: a box on a layer.
json Box(const std::string& name, float x, float y, Vec2 size, const char* layer, bool trigger = false) {
    // The position is the centre of the box, so a width of 1 at x 1.1 spans 0.6 to 1.6. The
    // distances in the tables below are worked out from that.
    return {{"name", name},
            {"layer", layer},
            {"position", {x, y}},
            {"components", {{{"type", "BoxCollider"}, {"size", {size.x, size.y}}, {"isTrigger", trigger}}}}};
}

// A walker at (0, 1) without gravity, its probes as in the shipped template:
// middle (0, -0.4), behind (-0.3, -0.4), front (0.45, -0.4). The engine
// never calls Move on it by itself (a start delay longer than any test).
json Walker(json autoMove = json::object(), float startDelay = 1000) {
    // The paths starting with "./" refer to the children listed at the end of this object, so a
    // renamed child needs its path changed here too.
    json move = {{"type", "AutoMove"},
                 {"castPos", "./CastPos"},
                 {"groundCheckPosMiddle", "./Middle"},
                 {"groundCheckPosBehind", "./Behind"},
                 {"delayAfterSceneStart", startDelay}};
    // Copied in after the defaults, so a key given by the caller replaces the one set above, and a
    // new key such as turnDelay is simply added.
    for (auto& [k, v] : autoMove.items()) move[k] = v;
    return {{"name", "Walker"},
            {"tag", "Enemy"},
            {"layer", "Enemy"},
            {"position", {0, 1}},
            {"components",
             {{{"type", "RigidBody"}, {"gravityScale", 0}},
              {{"type", "BoxCollider"}, {"size", {0.8, 0.55}}, {"offset", {0, -0.225}}},
              move,
              {{"type", "Animator"}, {"controller", "walker"}, {"sprite", "./Sprite"}}}},
            {"children",
             {{{"name", "Sprite"}, {"components", {{{"type", "Sprite"}, {"image", "walker_idle_0"}}}}},
              {{"name", "CastPos"}, {"position", {0.45, -0.4}}},
              {{"name", "Middle"}, {"position", {0, -0.4}}},
              {{"name", "Behind"}, {"position", {-0.3, -0.4}}}}}};
}

// A thin pad of ground under one probe point.
json Pad(const std::string& name, float x) { return Box(name, x, 0, {0.1f, 1}, "Ground"); }

// One runtime holding one walker. Build has to succeed first, because the accessors look the
// walker up by name on each call and dereference the result without a check.
struct World {
    TestRuntime test;
    bool Build(json objects) {
        if (!test.BuildScene(json{{"objects", std::move(objects)}})) return false;
        test.Frames(2);  // colliders built and placed
        return true;
    }
    AutoMove& Move() { return *test.Find("Walker")->GetComponent<AutoMove>(); }
    engine::RigidBody& Body() { return *test.Find("Walker")->GetComponent<engine::RigidBody>(); }
    engine::Animator& Anim() { return *test.Find("Walker")->GetComponent<engine::Animator>(); }
};

// Sentinels so that "left alone" can be told from "set".
constexpr float UNTOUCHED_SPEED = 0.5f;
// Neither component matches a value that Move writes in the table: x is not 0, 1 or -1, and y is
// not 0. A kept y of -0.25 therefore shows that walking sets only the horizontal speed, while a
// stopped walker loses both.
const Vec2 START_VELOCITY{0.7f, -0.25f};

// One row of the move table: the state before a single Move call and what must hold right after
// it. Velocity is compared in both axes, so a row that expects no change repeats START_VELOCITY.
struct MoveCase {
    const char* name;
    bool stopped;
    bool middle, behind;  // ground under the probes
    bool facingLeft;
    Vec2 velocity;    // after Move
    float animSpeed;  // UNTOUCHED_SPEED: left alone
    int isFalling;    // -1 left alone (stays as seeded), else the value
};

// Move is called once by hand and the results are read with no frame in between, so neither
// physics nor the animator can blur what that one call did.
TEST(AutoMoveTable, OneStepActsByStateAndGroundProbes) {
    const MoveCase cases[] = {
        {"stopped, both", true, true, true, false, {0, 0}, 0, -1},
        {"stopped, middle only", true, true, false, false, {0, 0}, UNTOUCHED_SPEED, -1},
        {"stopped, behind only", true, false, true, false, {0, 0}, UNTOUCHED_SPEED, -1},
        {"stopped, neither", true, false, false, false, {0, 0}, 1, 1},
        {"walking right, both", false, true, true, false, {1, -0.25f}, 1, 0},
        {"walking left, both", false, true, true, true, {-1, -0.25f}, 1, 0},
        {"walking, middle only", false, true, false, false, START_VELOCITY, UNTOUCHED_SPEED, -1},
        {"walking, behind only", false, false, true, false, START_VELOCITY, UNTOUCHED_SPEED, -1},
        {"walking, neither", false, false, false, false, {0, -0.25f}, UNTOUCHED_SPEED, 1},
    };
    for (const MoveCase& c : cases) {
        // Both seeds are needed for the rows with -1: if Move wrote a fixed value there, one of
        // the two runs would differ from its seed.
        for (bool seededFalling : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (seededFalling ? ", was falling" : ""));
            World w;
            // Facing left flips the probes along with the walker, so the pad for the behind probe
            // moves from x -0.3 to -0.3 * -1 = 0.3.
            const float side = c.facingLeft ? -1 : 1;  // probes mirror with the facing
            // The front pad is present in each row, which keeps the edge check from starting a
            // turn. Pads are 0.1 wide, so those at -0.3, 0 and 0.45 never overlap and each serves
            // one probe. Their tops lie at y 0.5, just under the probes at 1 - 0.4 = 0.6.
            json objects = {Walker({{"startToRight", !c.facingLeft}}), Pad("Front", 0.45f * side)};
            if (c.middle) objects.push_back(Pad("M", 0));
            if (c.behind) objects.push_back(Pad("B", -0.3f * side));
            ASSERT_TRUE(w.Build(objects));
            // Set directly instead of through StopMoving, so no restart is pending and gravity and
            // velocity are not touched before the seeding below.
            w.Move().isStopped = c.stopped;
            w.Body().SetVelocity(START_VELOCITY);
            w.Anim().SetFloat("animSpeed", UNTOUCHED_SPEED);
            w.Anim().SetBool("isFalling", seededFalling);

            w.Move().Move();

            Vec2 v = w.Body().Velocity();
            EXPECT_FLOAT_EQ(v.x, c.velocity.x);
            EXPECT_FLOAT_EQ(v.y, c.velocity.y);
            EXPECT_FLOAT_EQ(w.Anim().GetFloat("animSpeed"), c.animSpeed);
            EXPECT_EQ(w.Anim().GetBool("isFalling"), c.isFalling < 0 ? seededFalling : c.isFalling == 1);
            EXPECT_EQ(w.Move().facingDirection, c.facingLeft ? "left" : "right") << "no wall, no edge: no turn";
            EXPECT_EQ(w.Move().isStopped, c.stopped);
        }
    }
}

// One row of the turn table. The list ahead may hold obstacles on either side of the walker, since
// some rows check that a block behind it is ignored.
struct TurnCase {
    const char* name;
    bool facingLeft;
    std::vector<json> ahead;  // besides the pads under both ground probes
    bool frontPad;            // ground under the front probe
    bool turns;
};

// The front probe sits at x 0.45. A wall centred at 1.1 with width 1 begins at 0.6, a gap of 0.15,
// and must be seen; the far one begins at 1.2 - 0.05 = 1.15, a gap of 0.7, and must not be. Layer
// matters as well as distance: Block, Solid and Spike turn the walker, Ground and Player do not.
TEST(AutoMoveTurn, WallsSpikesAndEdgesTurnTheWalkerAfterAPause) {
    const TurnCase cases[] = {
        {"open ground", false, {}, true, false},
        {"block ahead", false, {Box("Wall", 1.1f, 1, {1, 1}, "Block")}, true, true},
        {"solid ahead", false, {Box("Wall", 1.1f, 1, {1, 1}, "Solid")}, true, true},
        {"spike trigger ahead", false, {Box("Spikes", 1.1f, 1, {1, 1}, "Spike", true)}, true, true},
        {"ground ahead is not a wall", false, {Box("Bank", 1.1f, 1, {1, 1}, "Ground")}, true, false},
        {"the hero ahead is not a wall", false, {Box("Hero", 1.1f, 1, {0.6f, 0.9f}, "Player")}, true, false},
        {"block too far ahead", false, {Box("Wall", 1.2f, 1, {0.1f, 1}, "Block")}, true, false},
        {"block behind", false, {Box("Wall", -1.1f, 1, {1, 1}, "Block")}, true, false},
        {"edge ahead", false, {}, false, true},
        {"facing left, block on the left", true, {Box("Wall", -1.1f, 1, {1, 1}, "Block")}, true, true},
        {"facing left, block on the right", true, {Box("Wall", 1.1f, 1, {1, 1}, "Block")}, true, false},
        {"facing left, edge on the left", true, {}, false, true},
    };
    for (const TurnCase& c : cases) {
        for (bool turnDelay : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (turnDelay ? "" : ", no turn delay"));
            World w;
            const float side = c.facingLeft ? -1 : 1;
            // Both ground probes have a pad in all rows, so the walker counts as walking on ground
            // and only the wall or the missing front pad can decide the turn.
            json objects = {Walker({{"startToRight", !c.facingLeft}, {"turnDelay", turnDelay}}), Pad("M", 0),
                            Pad("B", -0.3f * side)};
            if (c.frontPad) objects.push_back(Pad("Front", 0.45f * side));
            for (const json& o : c.ahead) objects.push_back(o);
            ASSERT_TRUE(w.Build(objects));
            const std::string before = c.facingLeft ? "left" : "right", after = c.facingLeft ? "right" : "left";

            w.Move().Move();
            if (!c.turns) {
                EXPECT_EQ(w.Move().facingDirection, before);
                EXPECT_FALSE(w.Move().isStopped);
                // The expected speed equals the side: 1 when walking right, -1 when walking left.
                EXPECT_FLOAT_EQ(w.Body().Velocity().x, side);
                continue;
            }
            // Without the delay this block is skipped and the flip is checked straight after Move,
            // so it must happen inside that same call.
            if (turnDelay) {
                EXPECT_TRUE(w.Move().isStopped) << "the turn pauses first";
                EXPECT_EQ(w.Body().Velocity(), Vec2(0, 0));
                EXPECT_EQ(w.Move().facingDirection, before);
                // The two waits bracket the pause: still facing the old way after 0.1 s, turned
                // and released by 0.25 s.
                w.test.Seconds(0.1);
                EXPECT_EQ(w.Move().facingDirection, before) << "still pausing at 0.1 s";
                w.test.Seconds(0.15);
                EXPECT_FALSE(w.Move().isStopped);
            }
            EXPECT_EQ(w.Move().facingDirection, after);
            // Facing right is scale 1 and facing left is -1, so a walker that began facing left
            // ends at 1.
            EXPECT_FLOAT_EQ(w.test.Find("Walker")->LocalScale().x, c.facingLeft ? 1 : -1) << "the sprite mirrors";
        }
    }
}

// The front pad is left out too, so both the wall and the missing ground call for a turn. Since
// "up" has no opposite, the walker must neither change direction nor be left in a pause.
TEST(AutoMoveTurn, AnyOtherDirectionTextHasNoOppositeAndKeepsTheScale) {
    EXPECT_EQ(AutoMove::Opposite("left"), "right");
    EXPECT_EQ(AutoMove::Opposite("right"), "left");
    EXPECT_EQ(AutoMove::Opposite("up"), "");
    World w;
    ASSERT_TRUE(w.Build({Walker(), Pad("M", 0), Pad("B", -0.3f), Box("Wall", 1.1f, 1, {1, 1}, "Block")}));
    w.Move().SwitchMovingDirection("up");
    EXPECT_EQ(w.test.Find("Walker")->LocalScale(), Vec3::One());
    w.Move().Move();
    EXPECT_EQ(w.Move().facingDirection, "up") << "a wall ahead, but no way to turn";
    EXPECT_FALSE(w.Move().isStopped);
}

// A stop that arrives during a turn's pause has to replace the pending turn. If both routines
// survived, the walker would flip, or be released early, while it should still be frozen.
TEST(AutoMoveStop, FreezesInPlaceThenWalksAgainAndCancelsAPendingTurn) {
    World w;
    ASSERT_TRUE(w.Build({Walker(), Pad("M", 0), Pad("B", -0.3f), Pad("Front", 0.45f), Box("Wall", 1.1f, 1, {1, 1}, "Block")}));
    AutoMove& m = w.Move();
    m.Move();  // meets the wall: pause and a turn pending
    ASSERT_TRUE(m.isStopped);
    m.StopMoving(1.0f);  // a punch during the turn's pause
    EXPECT_TRUE(m.isStopped);
    EXPECT_EQ(w.Body().GravityScale(), 0);
    EXPECT_EQ(w.Body().Velocity(), Vec2(0, 0));
    EXPECT_EQ(m.RunningRoutines(), 1u) << "only the restart is left";
    // The stop lasts 1 s and is checked at 0.9 s and 1.1 s. The first check is also well past the
    // turn's own pause, so a flip that was not cancelled would show by then.
    w.test.Seconds(0.9);
    EXPECT_TRUE(m.isStopped);
    EXPECT_EQ(m.facingDirection, "right") << "the punch cancelled the flip";
    w.test.Seconds(0.2);
    EXPECT_FALSE(m.isStopped);
    // The walker was built with gravity scale 0, so the 1 here is written by the restart and is
    // not the earlier value put back.
    EXPECT_EQ(w.Body().GravityScale(), 1);
    // The wall is still ahead, but the long start delay means nothing calls Move again, so no new
    // turn can begin after the restart.
    EXPECT_EQ(m.facingDirection, "right");
}

// The punch zone stands at (-5, 5), far from both walkers, so the stop reaches them without any
// contact. With a punch time of 1.5 s they must be frozen at 1.4 s and free at 1.6 s.
TEST(AutoMoveStop, APunchPausesEveryWalkerForThePunchTime) {
    TestRuntime test;
    json second = Walker();
    second["name"] = "Walker 2";
    second["position"] = {5, 1};
    json zone = {{"name", "Zone"},
                 {"layer", "PlayerSensor"},
                 {"position", {-5, 5}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {0.6, 0.6}}, {"isTrigger", true}}, {{"type", "Punch"}}}}};
    ASSERT_TRUE(test.BuildScene(json{{"objects", {Walker(), second, zone}}}));
    test.Frames(1);
    Punch& punch = *test.Find("Zone")->GetComponent<Punch>();
    punch.punchTime = 1.5f;  // a block under a stack of four
    punch.StopEntities();
    for (const char* name : {"Walker", "Walker 2"}) EXPECT_TRUE(test.Find(name)->GetComponent<AutoMove>()->isStopped) << name;
    test.Seconds(1.4);
    for (const char* name : {"Walker", "Walker 2"}) EXPECT_TRUE(test.Find(name)->GetComponent<AutoMove>()->isStopped) << name;
    test.Seconds(0.2);
    for (const char* name : {"Walker", "Walker 2"}) EXPECT_FALSE(test.Find(name)->GetComponent<AutoMove>()->isStopped) << name;
}

// The shipped walker template on a strip of ground (x 0..7 at y 0).
class WalkerWorld : public ::testing::Test {
protected:
    // Returns void because the fatal ASSERT macros of GoogleTest can only be used in functions
    // that return nothing.
    void Build(json walker, std::vector<json> extra = {}) {
        json objects = json::array();
        for (int x = 0; x <= 7; ++x)
            objects.push_back({{"prefab", "ground"}, {"name", "Ground " + std::to_string(x)}, {"position", {x, 0}}});
        objects.push_back(walker);
        for (auto& e : extra) objects.push_back(e);
        ASSERT_TRUE(test.BuildScene(json{{"objects", objects}}));
    }
    // Only the starting direction is overridden. The other values, such as the start delay and the
    // turn pause, come from the template and are what these tests measure.
    static json Shipped(float x, float y, bool right = true) {
        return {{"prefab", "walker"},
                {"name", "Walker"},
                {"position", {x, y}},
                {"override", {{"", {{"AutoMove", {{"startToRight", right}}}}}}}};
    }
    Vec3 At() { return test.Find("Walker")->Position(); }
    AutoMove& Move() { return *test.Find("Walker")->GetComponent<AutoMove>(); }
    TestRuntime test;
};

TEST_F(WalkerWorld, PlacedFacingLeftItIsMirroredAtOnceAndWalksLeftAfterTheStartDelay) {
    Build(Shipped(4, 1, false));
    EXPECT_TRUE(Log::Contains("Walker (AutoMove) START: left"));
    EXPECT_EQ(test.Find("Walker")->LocalScale().x, -1) << "mirrored before the first frame";
    test.Seconds(0.15);
    EXPECT_NEAR(At().x, 4, 1e-4) << "stands still for 0.2 s";
    EXPECT_EQ(test.Find("Walker")->GetComponent<engine::Animator>()->CurrentState(), "Idle");
    // One second in total, of which 0.2 s is the start delay. At one unit per second that leaves
    // 0.8 units walked, from 4 to about 3.2, inside the bounds below.
    test.Seconds(0.85);
    EXPECT_LT(At().x, 3.5f);
    EXPECT_GT(At().x, 3.0f) << "about one unit per second";
    EXPECT_EQ(test.Find("Walker")->GetComponent<engine::Animator>()->CurrentState(), "Walk");
}

TEST_F(WalkerWorld, WalkingIntoABlockItPausesThenWalksBack) {
    Build(Shipped(3, 1), {{{"prefab", "block"}, {"name", "Wall"}, {"position", {5, 1}}}});
    float turnedAt = -1, xAtTurn = 0;
    // Runs for at most 4 s of frames and stops at the flip. The direction changes only once the
    // pause is over, so the recorded x is where the walker stood waiting.
    for (int i = 0; i < 60 * 4 && turnedAt < 0; ++i) {
        test.Frames(1);
        if (Move().facingDirection == "left") turnedAt = float(engine::CurrentTime().time), xAtTurn = At().x;
    }
    ASSERT_GT(turnedAt, 0) << "never turned";
    EXPECT_LT(xAtTurn, 4.4f) << "does not walk into the block";
    EXPECT_GT(xAtTurn, 3.8f);
    test.Seconds(1);
    EXPECT_LT(At().x, xAtTurn - 0.7f) << "walks back left";
    EXPECT_LT(test.Find("Walker")->LocalScale().x, 0);
}

TEST_F(WalkerWorld, AtACliffEdgeItTurnsInsteadOfFalling) {
    // The front probe is 0.45 ahead, so it passes the end of the ground when the walker is at
    // about 7.05. The limit of 7.2 below leaves a little room for the step in which it notices.
    Build(Shipped(6, 1));  // the ground ends at x = 7.5
    // The start values lie outside the range that can occur, so the first frame replaces both.
    double lowest = 10, rightmost = 0;
    for (int i = 0; i < 60 * 4; ++i) {
        test.Frames(1);
        lowest = std::min<double>(lowest, At().y);
        rightmost = std::max<double>(rightmost, At().x);
    }
    EXPECT_GT(lowest, 0.99) << "never fell";
    EXPECT_LT(rightmost, 7.2);
    EXPECT_EQ(Move().facingDirection, "left");
}

TEST_F(WalkerWorld, WhenItsGroundGoesItFallsStraightDownAndWalksOnAfterLanding) {
    // Standing on floating blocks two units above the ground.
    Build(Shipped(3, 3), {{{"prefab", "block_floating"}, {"name", "Floor"}, {"position", {3, 2}}},
                          {{"prefab", "block_floating"}, {"name", "Floor L"}, {"position", {2, 2}}},
                          {{"prefab", "block_floating"}, {"name", "Floor R"}, {"position", {4, 2}}}});
    // Just past the start delay, so the walker has begun to walk but has moved only about 0.1 and
    // is still over the middle block.
    test.Seconds(0.3);
    ASSERT_NEAR(At().y, 3, 0.02);
    // The walker stands over the middle block: take it and its neighbours away.
    for (const char* n : {"Floor", "Floor L", "Floor R"}) test.scene().DestroyImmediate(test.Find(n));
    const float x0 = At().x;
    bool fell = false;
    for (int i = 0; i < 60; ++i) {
        test.Frames(1);
        if (At().y < 2.5f) fell = true;
        // Checked only above 1.05, because walking resumes on landing. The tolerance is tight: a
        // single frame at walking speed would move it about 1/60 = 0.017, far over 0.001.
        if (At().y > 1.05f) {
            EXPECT_NEAR(At().x, x0, 1e-3) << "no horizontal speed in the air";
        }
    }
    EXPECT_TRUE(fell);
    EXPECT_NEAR(At().y, 1, 0.02) << "landed on the ground";
    test.Seconds(1);
    // The distance counts in either direction, since the point is only that walking resumes.
    EXPECT_GT(std::abs(At().x - x0), 0.5f) << "walks on";
}

}  // namespace
