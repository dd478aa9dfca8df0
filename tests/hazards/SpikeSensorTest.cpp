/*
 * Brings visitors into a spike's trigger area and checks who dies, what is logged and which sounds
 * play. Each scene is built from prefabs, a visitor either falls in or is placed there, and the
 * results are read from the log's "Collision: " lines, from the sound counts and from the victims'
 * state. The last tests cover contact from the side and neighbours that must not be reported at
 * all.
 */
#include "hazards/SpikeSensor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HazardWorld.h"
#include "engine/core/Log.h"
#include "hazards/Enemy.h"
#include "levels/Target.h"
#include "player/DestroyBlock.h"
#include "player/Player.h"
#include "player/Punch.h"

using engine::Log;
using hazardworld::At;
using hazardworld::json;
using hazardworld::Victim;

namespace {

int CollisionLines() {
    int n = 0;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test; its
    // result adds 0 or 1.
    for (auto& l : Log::Lines()) n += l.rfind("Collision: ", 0) == 0;
    return n;
}

struct SpikeCase {
    const char* name;
    json visitor;        // placed above the spike at (0, 0)
    bool falls;          // comes down by itself (a body or a block with gravity)
    const char* logged;  // the visitor's object that enters the trigger
    const char* splash;  // the death sound, or none
};

TEST(SpikeSensor, KillsByTagAndAlwaysSounds) {
    json enemy = At("enemy", "Enemy", 0, 2);
    // The block's row expects Gravity in the log, because the collider that enters belongs to that
    // object and not to the block's root.
    const SpikeCase cases[] = {
        {"the hero", Victim("Player", "Hero", 0, 3), false, "Hero", "splash"},
        {"the goal creature", Victim("Target", "Target", 0, 3), false, "Target", "splash"},
        {"an enemy falling in", enemy, true, "Enemy", "splash"},
        {"a falling block", At("block", "Block", 0, 3), true, "Gravity", nullptr},
        {"an untagged collider",
         {{"name", "Crate"}, {"position", {0, 3}}, {"components", {{{"type", "BoxCollider"}, {"size", {0.5, 0.5}}}}}},
         false,
         "Crate",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime test;
        hazardworld::Sounds sounds;
        ASSERT_TRUE(blockworld::Build(
            test, {blockworld::Services(), At("ground", "Ground", 0, -1), At("spike", "Spike", 0, 0), c.visitor}));
        engine::SceneObject* visitor = test.Find(c.visitor["name"].get<std::string>());
        if (!c.falls) {
            // The visitor spends two frames above the spike before it is moved, so its entry into
            // the area happens while the scene is already running.
            sounds.Frames(test, 2);
            visitor->SetPosition({0, 0.1f, 0});
        } else {
            blockworld::GravityOn(test);
        }
        // Cleared after the setup, so that the single expected line can come only from the frames
        // below.
        Log::Clear();
        sounds.Frames(test, 90);
        // One line after 90 frames means that an entry is reported once, even for a visitor such
        // as the crate that stays in the area.
        EXPECT_EQ(CollisionLines(), 1);
        EXPECT_TRUE(Log::Contains(std::string("Collision: ") + c.logged));
        // The mixer sound plays for every visitor, also for those that survive. From c.splash only
        // null or not null is used: the count asks for the death sound in each row and expects 0
        // for the block and the crate.
        EXPECT_EQ(sounds.Count("mixer"), 1);
        EXPECT_EQ(sounds.Count("splash"), c.splash ? 1 : 0);

        std::string name = c.visitor["name"];
        if (name == "Hero") {
            EXPECT_TRUE(test.Find("Hero")->GetComponent<Player>()->died);
        }
        if (name == "Target") {
            EXPECT_TRUE(test.Find("Target")->GetComponent<Target>()->died);
        }
        if (name == "Enemy") {
            EXPECT_EQ(test.Find("Enemy"), nullptr);
            EXPECT_NE(test.Find("Enemy Die VFX"), nullptr) << "its death effect";
        }
        if (name == "Block") {
            EXPECT_EQ(test.Find("Block")->Position(), engine::Vec3(0, 1, 0)) << "a block rests on a spike";
        }
    }
}

// The hero starts at x = -1 and is then set to 1 - 0.3 - 0.3 = 0.4 on the spike's own row, so the
// contact comes from the side and not from above.
TEST(SpikeSensor, TouchingTheSideOfASpikeKills) {
    TestRuntime test;
    ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), At("ground", "G0", 0, -1), At("ground", "G1", 1, -1),
                                         At("spike", "Spike", 1, 0), Victim("Player", "Hero", -1, 0)}));
    test.Frames(2);
    EXPECT_FALSE(test.Find("Hero")->GetComponent<Player>()->died) << "a cell away is safe";
    // Pressed against the spike's solid part, as a walking hero ends up.
    test.Find("Hero")->SetPosition({1 - 0.3f - 0.3f, 0, 0});
    test.Frames(2);
    EXPECT_TRUE(test.Find("Hero")->GetComponent<Player>()->died);
}

// Only a block resting on the spike reaches into its area.
TEST(SpikeSensor, NeighbouringGroundAndBlocksAreNotReported) {
    TestRuntime test;
    ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), At("ground", "Below", 0, -1), At("ground", "Left", -1, 0),
                                         At("block", "Right", 1, 0), At("spike", "Spike", 0, 0)}));
    test.Frames(5);
    EXPECT_EQ(CollisionLines(), 0);
}

}  // namespace
