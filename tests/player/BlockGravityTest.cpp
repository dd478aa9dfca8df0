/*
 * Builds small rows of ground and blocks, runs them frame by frame and checks where blocks come to
 * rest and what a hero gets from touching special blocks. Cells are one unit high, so a block on
 * ground at y 0 rests at y 1. Tests build the scene first, then switch gravity on, then let frames
 * pass, since contacts and falls are only worked out as frames run. Where an object is to be
 * removed or moved in, a few frames go by beforehand so that the blocks have registered their
 * neighbours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/SFXManager.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "player/MoveBlock.h"
#include "player/PlayerSpecials.h"
#include "support/BlockWorld.h"

using blockworld::At;
using blockworld::Ground;
using blockworld::json;

namespace {

// The MoveBlock sits on the block's child "Gravity", not on the block itself. Neither lookup is
// checked, so the block must exist and have that child.
MoveBlock& GravityOf(TestRuntime& test, const std::string& block) {
    return *test.Find(block + "/Gravity")->GetComponent<MoveBlock>();
}

// Fall-step sounds started so far, by one-shot object.
class MoveSounds {
public:
    // Meant to be called after each frame, so that short-lived sound objects are seen. Ids go into
    // a set: a sound that plays over many frames counts once, and stays counted after its object
    // is gone.
    void Scan(TestRuntime& test) {
        for (auto& r : test.scene().Roots())
            if (r->name == SFXManager::ONE_SHOT_NAME)
                if (auto* s = r->GetComponent<engine::AudioSource>(); s && s->clip.rfind("moveblock", 0) == 0)
                    ids.insert(r->InstanceId());
    }
    size_t Count() const { return ids.size(); }

private:
    std::set<uint64_t> ids;
};

// Ground at 0 and a block at 4 leave a gap of three units, hence three landings, at 3, 2 and 1,
// and three sounds.
TEST(BlockGravity, FallsAGapOneUnitPerStepThenRests) {
    TestRuntime test;
    ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), Ground(0, 0), At("block", "B", 0, 4)}));
    blockworld::GravityOn(test);

    MoveSounds sounds;
    std::vector<float> landings;
    std::vector<double> landingTimes;
    float last = 4, firstStepMove = -1;
    // 90 frames are 1.5 s, ample for three steps of at most 0.27 s each.
    for (int frame = 0; frame < 90; ++frame) {
        test.Frames(1);
        sounds.Scan(test);
        float y = test.Find("B")->Position().y;
        ASSERT_LE(y, last) << "a block never rises";
        // The starting -1 means "not moved yet", so only the very first movement is stored.
        if (firstStepMove < 0 && y != 4) firstStepMove = 4 - y;
        // A landing is a changed height that is exactly a whole number. This relies on a step
        // ending precisely on its cell; a small rounding rest would make the landing go unseen and
        // fail the list below.
        if (y != last && y == std::floor(y)) {
            landings.push_back(y);
            landingTimes.push_back(test.runtime().time.time);
        }
        last = y;
    }
    EXPECT_EQ(landings, (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(sounds.Count(), 3u) << "one sound per unit";
    // Slow start (InCubic): the first frame of a step moves the block hardly at all.
    EXPECT_LT(firstStepMove, 0.01f);
    // Each unit: a 0.2 s step, a 0.01 s safety wait, then the next physics step.
    for (size_t i = 1; i < landingTimes.size(); ++i) {
        EXPECT_GE(landingTimes[i] - landingTimes[i - 1], 0.2);
        // The 0.06 s above step and wait leave room for the next physics step and for times being
        // read only once per frame.
        EXPECT_LE(landingTimes[i] - landingTimes[i - 1], 0.27);
    }
    test.Seconds(1);
    EXPECT_EQ(test.Find("B")->Position(), engine::Vec3(0, 1, 0)) << "rests exactly on the ground";
    EXPECT_FALSE(GravityOf(test, "B").moving);
}

struct HoldCase {
    const char* name;
    const char* prefab;
    bool gravityOn;
    float expectedY;
};

// All blocks start at y 3, two units above their resting place: 1 means it fell all the way, 3
// that it never moved. Two steps take little more than half a second, so 1.5 s settles it.
TEST(BlockGravity, OnlyBlocksWithGravityOnFall) {
    const HoldCase cases[] = {
        {"plain block", "block", true, 1},
        {"gravity off", "block", false, 3},
        {"floating block", "block_floating", true, 3},
        {"breakable block", "block_breakable", true, 1},
        {"special block", "block_special", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime test;
        ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), Ground(0, 0), At(c.prefab, "B", 0, 3)}));
        if (c.gravityOn) blockworld::GravityOn(test);
        test.Seconds(1.5);
        EXPECT_EQ(test.Find("B")->Position().y, c.expectedY);
    }
}

TEST(BlockGravity, SwitchingGravityOffMidStepFinishesTheStep) {
    TestRuntime test;
    ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), Ground(0, 0), At("block", "B", 0, 4)}));
    blockworld::GravityOn(test);
    // Waits for the first movement instead of a fixed time; the limit of 60 frames ends the loop
    // if the block never falls.
    for (int i = 0; i < 60 && test.Find("B")->Position().y == 4; ++i) test.Frames(1);
    test.Frames(3);
    ASSERT_GT(test.Find("B")->Position().y, 3) << "still inside the first step";
    // Stops the search for the next fall but not the step under way. The block therefore ends on 3
    // instead of hanging between cells or going on to 1.
    GravityOf(test, "B").SetDetectionInactive();
    test.Seconds(1);
    EXPECT_EQ(test.Find("B")->Position().y, 3);
}

struct OccupantCase {
    const char* tag;
    float expectedY;  // of the block that rested on the occupant, after it is gone
};

// The cell below is freed only by a departing occupant that is not a collectable.
TEST(BlockGravity, ACollectableLeavingDoesNotFreeTheCell) {
    const OccupantCase cases[] = {{"Collectable", 2}, {"Block", 1}, {"Untagged", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        TestRuntime test;
        // A bare collider in the cell under the block, with no MoveBlock of its own, so it stays
        // there until destroyed. Only its tag differs between the cases.
        json occupant = {{"name", "Occupant"},
                         {"tag", c.tag},
                         {"layer", "Block"},
                         {"position", {0, 1}},
                         {"components", {{{"type", "BoxCollider"}, {"size", {1, 1}}}}}};
        ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), Ground(0, 0), occupant, At("block", "B", 0, 2)}));
        blockworld::GravityOn(test);
        test.Frames(5);
        // The block must have registered the occupant first, as it is the departure that frees the
        // cell.
        ASSERT_TRUE(GravityOf(test, "B").colliding);
        test.scene().Destroy(test.Find("Occupant"));
        test.Seconds(1);
        EXPECT_EQ(test.Find("B")->Position().y, c.expectedY);
    }
}

// Two specials, a block resting on the left one, and a wide hero of two
// colliders that steps in between them once everything rests.
class PickupTest : public ::testing::Test {
protected:
    // The hero waits at y 5, clear of the blocks, while three frames let them settle. Placed at x
    // 1 he is then between the specials at 0 and 2 and touches both at once, with two colliders
    // that could each report the same special.
    void SetUp() override {
        json hero = {{"name", "Hero"},
                     {"tag", "Player"},
                     {"layer", "Player"},
                     {"position", {1, 5}},
                     {"components",
                      {{{"type", "BoxCollider"}, {"size", {1.0, 0.9}}},
                       {{"type", "BoxCollider"}, {"size", {1.0, 0.4}}, {"offset", {0, 0.2}}},
                       {{"type", "PlayerSpecials"}, {"shiftChargeTemplate", "shift_charge"}, {"hand", "./Hand"}}}},
                     {"children", {{{"name", "Hand"}, {"position", {0.3, 0}}}}}};
        json objects = {blockworld::Services(), At("block_special", "S1", 0, 1), At("block_special", "S2", 2, 1),
                        At("block", "Top", 0, 2), hero};
        blockworld::GroundRow(objects, -1, 3, 0);
        ASSERT_TRUE(blockworld::Build(test, objects));
        blockworld::GravityOn(test);
        test.Frames(3);
        test.Find("Hero")->SetPosition({1, 1, 0});
    }
    PlayerSpecials& Specials() { return *test.Find("Hero")->GetComponent<PlayerSpecials>(); }
    TestRuntime test;
};

// Two specials give two bursts but a single charge in the hand, the one chargeVFX refers to.
TEST_F(PickupTest, TouchingSpecialsGivesOneChargeAndRemovesThemAll) {
    blockworld::Sightings bursts("Collect Shift VFX");
    bursts.Run(test, 0.1);
    EXPECT_EQ(test.Find("S1"), nullptr);
    EXPECT_EQ(test.Find("S2"), nullptr) << "a second special is used up without a second charge";
    EXPECT_TRUE(Specials().shiftBlocksCollected);
    ASSERT_EQ(test.Find("Hero/Hand")->Children().size(), 1u);
    engine::SceneObject* charge = test.Find("Hero/Hand")->Child(0);
    EXPECT_EQ(charge, Specials().chargeVFX.Get());
    EXPECT_EQ(charge->LocalPosition(), engine::Vec3(0.141f, 0.02f, 0));
    EXPECT_EQ(bursts.Count(), 2u);
    test.Seconds(3.1);
    bursts.Scan(test);
    EXPECT_EQ(test.Find("Collect Shift VFX"), nullptr) << "pickup bursts go after 3 s";
}

// Picking up S1 empties the cell under Top without waking it, so Top still hangs at 2 a second
// later. A visitor that enters that cell and leaves again does free it, and Top drops to 1.
TEST_F(PickupTest, BlockOnACollectedSpecialStaysUntilAnotherOccupantLeaves) {
    test.Seconds(1);
    ASSERT_EQ(test.Find("S1"), nullptr);
    EXPECT_EQ(test.Find("Top")->Position().y, 2);

    engine::SceneObject& visitor = test.scene().CreateObject("Visitor");
    visitor.SetLayer("Block");
    visitor.SetPosition({0, 1, 0});
    visitor.AddComponent<engine::Collider>();
    // Time for Top to register the visitor; its later removal then counts as a departure.
    test.Frames(3);
    EXPECT_EQ(test.Find("Top")->Position().y, 2);
    test.scene().Destroy(&visitor);
    test.Seconds(1);
    EXPECT_EQ(test.Find("Top")->Position().y, 1);
}

// Enabling twice keeps the same charge object, and disabling twice is harmless.
TEST_F(PickupTest, TheChargeComesAndGoesOnce) {
    test.Frames(2);
    PlayerSpecials& specials = Specials();
    // A second reference to the charge, kept so the test can tell later that this very object was
    // destroyed: it turns false once the object is gone.
    engine::Ref<engine::SceneObject> first = specials.chargeVFX;
    specials.EnableShiftBlocks();
    EXPECT_EQ(specials.chargeVFX.Get(), first.Get()) << "charges do not stack";
    specials.DisableshiftBlocks();
    specials.DisableshiftBlocks();
    test.Frames(1);
    EXPECT_FALSE(specials.shiftBlocksCollected);
    EXPECT_FALSE(first);
    EXPECT_TRUE(test.Find("Hero/Hand")->Children().empty());
}

}  // namespace
