/*
 * Checks how a shift pushes a row of blocks one cell away from the hero. The first tests call
 * ShiftBlocksInSameRow directly to pin down which blocks belong to the moving run; the ShiftTest
 * fixture then goes through PlayerSpecials, where a collected charge and a target in the zone are
 * both needed before anything moves. The slide takes time and gravity is paused meanwhile, so
 * final positions are read only after enough frames have run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "levels/Block.h"
#include "player/MoveBlock.h"
#include "player/Player.h"
#include "player/PlayerSpecials.h"
#include "player/ShiftBlocks.h"
#include "support/BlockWorld.h"

using blockworld::At;
using blockworld::json;

namespace {

// Built from the starting x, so a block can still be found under the same name after it has moved.
// The cast drops fractions: 4 gives "B4", and 4.5 would give the same name.
std::string Name(float x) { return "B" + std::to_string(int(x)); }

struct RunCase {
    const char* name;
    float facing;  // the hero's scale x
    std::vector<float> xs;
    float target;
    std::vector<float> expected;  // final x of each block, in the order of xs
};

// Blocks in row y = 1 on a ground row; the shift is aimed straight at the target.
TEST(RowShift, MovesTheUnbrokenRunFromTheTargetAwayFromTheHero) {
    // The run starts at the target and continues in the facing direction while the next cell is
    // filled. Facing right from 4 with blocks at 4, 5, 6 and 8, the empty cell 7 ends it: the
    // first three move to 5, 6 and 7, and 8 stays although it now has a neighbour.
    const RunCase cases[] = {
        {"facing right, a gap ends the run", 1, {4, 5, 6, 8}, 4, {5, 6, 7, 8}},
        {"facing left, a gap ends the run", -1, {4, 3, 1}, 4, {3, 2, 1}},
        {"mirror of the first", -1, {4, 3, 2, 0}, 4, {3, 2, 1, 0}},
        {"blocks on the hero's side stay", 1, {2, 3, 4, 5}, 4, {2, 3, 5, 6}},
        {"a lone target", 1, {4, 6, 7}, 4, {5, 6, 7}},
        {"no facing, nothing moves", 0, {4, 5}, 4, {4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime test;
        json objects = {blockworld::Services(),
                        blockworld::Hero(-5, 1, c.facing),
                        {{"name", "Shifter"}, {"components", {{{"type", "ShiftBlocks"}}}}}};
        // The ground reaches beyond the final cells, so with gravity on a shifted block still has
        // support and must end at y = 1.
        blockworld::GroundRow(objects, -2, 12, 0);
        for (float x : c.xs) objects.push_back(At("block", Name(x), x, 1));
        ASSERT_TRUE(blockworld::Build(test, objects));
        blockworld::GravityOn(test);
        test.Frames(2);

        test.Find("Shifter")->GetComponent<ShiftBlocks>()->ShiftBlocksInSameRow({c.target, 1, 0});
        // Leaves time for the slide to finish; the positions are then compared exactly, so each
        // block has to land on its whole cell.
        test.Seconds(1);
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_EQ(test.Find(Name(c.xs[i]))->Position(), engine::Vec3(c.expected[i], 1, 0)) << "block from " << c.xs[i];
    }
}

// Off fills the cell at x = 5 but sits 0.0001 above the row, so it neither moves nor links A to C.
// A slides to 5 regardless and C is left behind a gap.
TEST(RowShift, TheRowIsMatchedByExactY) {
    TestRuntime test;
    json objects = {blockworld::Services(),
                    blockworld::Hero(-5, 1, 1),
                    {{"name", "Shifter"}, {"components", {{{"type", "ShiftBlocks"}}}}},
                    At("block", "A", 4, 1),
                    At("block_floating", "Off", 5, 1.0001f),
                    At("block", "C", 6, 1)};
    blockworld::GroundRow(objects, 0, 9, 0);
    ASSERT_TRUE(blockworld::Build(test, objects));
    test.Find("Shifter")->GetComponent<ShiftBlocks>()->ShiftBlocksInSameRow({4, 1, 0});
    test.Seconds(0.5);
    EXPECT_EQ(test.Find("A")->Position().x, 5);
    EXPECT_EQ(test.Find("Off")->Position().x, 5) << "a rounding error off the row";
    EXPECT_EQ(test.Find("C")->Position().x, 6) << "two units from the target: not in the run";
}

// A hero (no body) at (0, 1) with its charge holder and shift zone in front,
// two blocks in front of it and one behind.
class ShiftTest : public ::testing::Test {
protected:
    // The zone is a child at local x 0.8, so the hero's facing mirrors it. Facing 1 it spans 0.5
    // to 1.1 and touches A; facing -1 it spans -1.1 to -0.5, well short of Behind at -3.
    void Build(float facing) {
        json zone = {
            {"name", "Shift Zone"},
            {"layer", "PlayerSensor"},
            {"position", {0.8, 0}},
            {"components", {{{"type", "BoxCollider"}, {"size", {0.6, 0.6}}, {"isTrigger", true}}, {{"type", "ShiftBlocks"}}}},
            {"children",
             {{{"name", "Aim"}},
              {{"name", "Burst"}, {"components", {{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"burst", 5}}}}}}}};
        json hero = blockworld::Hero(0, 1, facing, {{{"type", "PlayerSpecials"}, {"shiftChargeTemplate", "shift_charge"}}});
        hero["children"] = json::array({zone});
        json objects = {blockworld::Services(),       hero,
                        At("block", "A", 1, 1),       At("block", "B", 2, 1),
                        At("block", "Behind", -3, 1), At("block_floating", "Float", 4, 3)};
        blockworld::GroundRow(objects, -4, 6, 0);
        ASSERT_TRUE(blockworld::Build(test, objects));
        blockworld::GravityOn(test);
        // Lets the zone's contact set its target before a test asks for a shift.
        test.Frames(2);
    }
    PlayerSpecials& Specials() { return *test.Find("Hero")->GetComponent<PlayerSpecials>(); }
    Player& Hero() { return *test.Find("Hero")->GetComponent<Player>(); }
    engine::InputFrame Fire3() {
        engine::InputFrame f;
        f.buttons = {"Fire3"};
        return f;
    }
    TestRuntime test;
};

TEST_F(ShiftTest, HoldingShiftWithAChargeShiftsOnceAndUsesTheCharge) {
    Build(1);
    // The button stays down from here through the rest of the test. The shift in the later frame
    // shows that a held button is enough once a charge arrives, with no fresh press.
    test.Frames(5, Fire3());
    EXPECT_EQ(test.Find("A")->Position().x, 1) << "no charge, no shift";

    Specials().EnableShiftBlocks();
    ASSERT_TRUE(Specials().shiftBlocksCollected);
    test.Frames(1, Fire3());
    EXPECT_FALSE(Specials().shiftBlocksCollected);
    EXPECT_TRUE(Hero().isPunching);
    // A shift locks the hero through the same fields as a punch, for one block's worth of time
    // however long the row is.
    EXPECT_EQ(Hero().punchTime, 0.3f);
    // The particle system does not play on awake, so particles here can only come from the shift.
    EXPECT_GT(test.Find("Hero/Shift Zone/Burst")->GetComponent<engine::ParticleSystem>()->ParticleCount(), 0u);
    // Half a second more with the button held: a second shift would carry A on to 3 and B to 4.
    test.Frames(30, Fire3());
    EXPECT_EQ(test.Find("A")->Position(), engine::Vec3(2, 1, 0));
    EXPECT_EQ(test.Find("B")->Position(), engine::Vec3(3, 1, 0));
    EXPECT_EQ(test.Find("Behind")->Position(), engine::Vec3(-3, 1, 0));
}

TEST_F(ShiftTest, ShiftWithNoBlockInTheZoneKeepsTheCharge) {
    Build(-1);  // the zone looks at the empty cell on the left
    Specials().EnableShiftBlocks();
    test.Frames(20, Fire3());
    // The charge is spent only when a block is there to push, so a mistimed press costs nothing.
    EXPECT_TRUE(Specials().shiftBlocksCollected);
    EXPECT_FALSE(Hero().isPunching);
    EXPECT_EQ(test.Find("A")->Position().x, 1);
}

TEST_F(ShiftTest, GravityPausesForEveryBlockWhileTheRowSlides) {
    Build(1);
    // Gathered before the shift so that the same blocks are checked during and after it, including
    // those outside the row.
    std::vector<MoveBlock*> all = test.scene().FindObjectsOfType<MoveBlock>();
    // A breaking block has its gravity off before the shift.
    test.Find("Behind/Gravity")->GetComponent<MoveBlock>()->SetDetectionInactive();
    Specials().EnableShiftBlocks();
    Specials().ShiftBlocks();
    // Samples the middle of the slide; the next check, 0.4 s after the start, comes when it is
    // over.
    test.Seconds(0.15);
    for (MoveBlock* m : all) EXPECT_FALSE(m->isDetection);
    test.Seconds(0.25);
    for (MoveBlock* m : all) EXPECT_TRUE(m->isDetection) << "back on for all, whatever they were before";
    // Float has empty cells below it, so a second with detection back on would be enough to show a
    // fall.
    test.Seconds(1);
    EXPECT_EQ(test.Find("Float")->Position(), engine::Vec3(4, 3, 0)) << "a floating block still never falls";
}

TEST_F(ShiftTest, AShiftAimedAtALaserChargeMovesTheBlockThatCarriesIt) {
    Build(1);
    // The charge is a child of A and has no Block of its own, so the zone has to go from the
    // touched collider up to the parent to find what to move.
    engine::SceneObject& charge = test.scene().CreateObject("Charge", test.Find("A"));
    charge.tag = "LaserCharge";
    auto& collider = charge.AddComponent<engine::Collider>();
    ShiftBlocks& zone = *test.Find("Hero/Shift Zone")->GetComponent<ShiftBlocks>();
    // Hands the contact over directly, so the result does not depend on which collider physics
    // reports last.
    zone.OnTriggerStay2D(collider);
    EXPECT_EQ(zone.targetBlock.Get(), test.Find("A")->GetComponent<Block>());
    Specials().EnableShiftBlocks();
    zone.ActivateShift();
    test.Seconds(1);
    // The run is counted from A, the carrier, so B in the next cell is pushed along with it.
    EXPECT_EQ(test.Find("A")->Position().x, 2);
    EXPECT_EQ(test.Find("B")->Position().x, 3);
}

}  // namespace
