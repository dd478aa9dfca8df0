/*
 * Builds small block scenes and follows a punch from aim to aftermath: a trigger zone takes its
 * target block from contacts, ActivatePunch counts the column and locks the hero, the block
 * wobbles, then breaks after 0.3 s and the block above falls. Other tests cut into that path with
 * a laser hit, or watch the green tint a touched block takes. Frames have to run between placing a
 * zone and punching through it, because the target comes from physics contacts. Log lines are part
 * of what is checked, so the log is cleared shortly before the call under test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "levels/Block.h"
#include "player/DestroyBlock.h"
#include "player/HighlightBlock.h"
#include "player/MoveBlock.h"
#include "player/Player.h"
#include "player/Punch.h"
#include "records/PlayerPrefsController.h"
#include "support/BlockWorld.h"

using blockworld::At;
using blockworld::Ground;
using blockworld::json;
using engine::Log;

namespace {

// The zone is a free object rather than a child of the hero, so a test can lay it over a block
// while the hero stands elsewhere. With a width of 0.6, a zone at x = 3 spans 2.7 to 3.3 and stays
// within that one column.
json Zone(float x, float y) {
    return {{"name", "Zone"},
            {"layer", "PlayerSensor"},
            {"position", {x, y}},
            {"components", {{{"type", "BoxCollider"}, {"size", {0.6, 0.6}}, {"isTrigger", true}}, {{"type", "Punch"}}}}};
}

struct Placed {
    const char* prefab;
    float x, y;
};

struct ColumnCase {
    const char* name;
    std::vector<Placed> others;  // besides the punched block at (3, 1)
    // Includes the punched block itself, so a case with no others expects 1.
    int blocks;
    // The text expected in the log; the float value is checked separately against 0.3f times the
    // count.
    const char* punchTime;
};

TEST(PunchColumn, LockTimeCountsEveryBlockAboveInTheExactColumn) {
    // Gaps do not end the count: the punched block at y = 1 with others at 3, 5, 8 and 9 makes 5,
    // and 5 * 0.3 gives 1.5 s. Blocks at x = 3.001 and 2.999 belong to other columns and one at y
    // = 0 lies below the punch, so those cases stay at 1 block and 0.3 s.
    const ColumnCase cases[] = {
        {"alone", {}, 1, "0.3"},
        {"stack of four", {{"block", 3, 2}, {"block", 3, 3}, {"block", 3, 4}, {"block", 3, 5}}, 5, "1.5"},
        {"four with gaps", {{"block", 3, 3}, {"block", 3, 5}, {"block", 3, 8}, {"block", 3, 9}}, 5, "1.5"},
        {"every kind counts", {{"block_breakable", 3, 2}, {"block_floating", 3, 4}, {"block_special", 3, 6}}, 4, "1.2"},
        {"a thousandth off the column", {{"block", 3.001f, 2}, {"block", 2.999f, 3}}, 1, "0.3"},
        {"below, beside and in the row", {{"block", 3, 0}, {"block", 2, 2}, {"block", 4, 5}, {"block", 4, 1}}, 1, "0.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime test;
        // The zone sits far from X because the count is called directly with X's position. This
        // test neither turns gravity on nor steps frames, so columns with gaps are counted as they
        // were placed.
        json objects = {blockworld::Services(), blockworld::Hero(-5, 0, 1), Zone(-3, 0), At("block_breakable", "X", 3, 1)};
        int i = 0;
        for (const auto& p : c.others) objects.push_back(At(p.prefab, "C" + std::to_string(i++), p.x, p.y));
        ASSERT_TRUE(blockworld::Build(test, objects));
        Punch& zone = *test.Find("Zone")->GetComponent<Punch>();
        Log::Clear();
        zone.FindAllBlocksInSameColumn(test.Find("X")->Position());
        // Comparing the whole list makes an extra or reordered log line fail as well as a wrong
        // number.
        EXPECT_EQ(Log::Lines(),
                  (std::vector<std::string>{"Blocks: " + std::to_string(c.blocks), std::string("Punch Time: ") + c.punchTime}));
        // Exact equality relies on the lock time being one product of 0.3f and the count; summing
        // 0.3f block by block could round differently.
        EXPECT_EQ(zone.punchTime, 0.3f * float(c.blocks));
        EXPECT_EQ(test.Find("Hero")->GetComponent<Player>()->punchTime, zone.punchTime) << "the hero is locked as long";
    }
}

// A breakable block with a block on top, a punch zone over the breakable one.
class PunchTest : public ::testing::Test {
protected:
    // The default puts the zone right over X; another zoneX moves it off the column while the
    // blocks stay put.
    void Build(float zoneX = 3) {
        json objects = {blockworld::Services(),           blockworld::Hero(-5, 1, 1), Ground(3, 0),
                        At("block_breakable", "X", 3, 1), At("block", "Top", 3, 2),   Zone(zoneX, 1)};
        ASSERT_TRUE(blockworld::Build(test, objects));
        blockworld::GravityOn(test);
        // Lets the zone's contact be reported, so that targetBlock is set before a test punches.
        test.Frames(2);
    }
    Punch& ZoneOf() { return *test.Find("Zone")->GetComponent<Punch>(); }
    Player& Hero() { return *test.Find("Hero")->GetComponent<Player>(); }
    TestRuntime test;
};

TEST_F(PunchTest, PunchWobblesTheBlockBreaksItAfterADelayAndTheColumnFalls) {
    Build();
    ASSERT_EQ(ZoneOf().targetBlock.Get(), test.Find("X")->GetComponent<DestroyBlock>());
    Log::Clear();
    // The column is X plus Top, so the count is 2 and the lock lasts 2 * 0.3 = 0.6 s. The break
    // itself still comes after 0.3 s, whatever the column's height.
    ZoneOf().ActivatePunch();
    EXPECT_TRUE(Log::Contains("Blocks: 2"));
    EXPECT_TRUE(Log::Contains("Punch Time: 0.6"));
    EXPECT_TRUE(Hero().isPunching);
    EXPECT_FALSE(test.Find("X/Gravity")->GetComponent<MoveBlock>()->isDetection) << "a breaking block never falls";

    blockworld::Sightings bursts("Block Break VFX");
    bool wobbled = false;
    // At 60 frames a second the break is due around frame 18. Stopping at 15 leaves X alive to
    // show that the wobble has already ended and no burst has appeared.
    for (int i = 0; i < 15; ++i) {  // 0.25 s
        test.Frames(1);
        bursts.Scan(test);
        // Remembers a single frame off normal size, since the scale is back to one by the end of
        // the loop.
        wobbled = wobbled || !(test.Find("X/Sprite")->LocalScale() == engine::Vec3::One());
    }
    EXPECT_TRUE(wobbled);
    ASSERT_NE(test.Find("X"), nullptr) << "the break waits 0.3 s";
    EXPECT_EQ(test.Find("X/Sprite")->LocalScale(), engine::Vec3::One()) << "the wobble ends on the sprite's size";
    EXPECT_EQ(bursts.Count(), 0u);

    // Carries the clock from 0.25 s to about 0.35 s, just past the break.
    bursts.Run(test, 0.1);
    EXPECT_EQ(test.Find("X"), nullptr);
    EXPECT_EQ(bursts.Count(), 1u);
    test.Seconds(1);
    EXPECT_EQ(test.Find("Top")->Position(), engine::Vec3(3, 1, 0)) << "the block above falls into the gap";
}

TEST_F(PunchTest, APunchWithNothingInTheZoneDoesNothing) {
    // At x = -2 the zone is five units from X, so no contact gives it a target.
    Build(-2);
    Log::Clear();
    ZoneOf().ActivatePunch();
    test.Seconds(0.5);
    EXPECT_FALSE(Log::Contains("Blocks: 1"));
    EXPECT_FALSE(Hero().isPunching);
    EXPECT_NE(test.Find("X"), nullptr);
}

// A laser beam as the hazards fire it: from the frame step, once the scaled
// clock reaches `at`.
class Beam : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Beam)
    DestroyBlock* target = nullptr;
    double at = 0;
    // Fires once: clearing the target afterwards stops later frames from hitting again through a
    // pointer to a block that may be gone.
    void Update() override {
        if (target && engine::CurrentTime().time >= at) {
            target->HitByLaser();
            target->HitByLaser();  // a second beam in the same frame
            target = nullptr;
        }
    }
};

TEST_F(PunchTest, ALaserDuringTheWobbleBurnsTheBlockOnce) {
    // Seconds after the punch; 0.3 is the frame in which the punched break is due.
    for (float delay : {0.1f, 0.3f}) {
        SCOPED_TRACE(delay);
        Build();
        DestroyBlock& x = *test.Find("X")->GetComponent<DestroyBlock>();
        // Starts the wobble and the pending break without the zone, so the delays below are
        // measured from this call.
        x.HitBlock();
        // The beam lives on the hero, which outlasts the block it burns.
        Beam& beam = test.Find("Hero")->AddComponent<Beam>();
        beam.target = &x;
        beam.at = engine::CurrentTime().time + delay;
        blockworld::Sightings burns("Block Burn VFX"), breaks("Block Break VFX");
        // One second of frames, well past 0.3 s, so a break that was still pending would have time
        // to show.
        for (int i = 0; i < 60; ++i) {
            test.Frames(1);
            burns.Scan(test);
            breaks.Scan(test);
        }
        EXPECT_EQ(test.Find("X"), nullptr);
        // Two hits in one frame must still give one burn effect.
        EXPECT_EQ(burns.Count(), 1u);
        EXPECT_EQ(breaks.Count(), 0u) << "the pending break ends with the block";
    }
}

TEST_F(PunchTest, ABlockBurntThisFrameIsNotPunched) {
    Build();
    // No frame runs between the burn and the punch, so the zone gets no new contact report; the
    // punch has to be refused because of the block's own state.
    test.Find("X")->GetComponent<DestroyBlock>()->HitByLaser();
    Log::Clear();
    ZoneOf().ActivatePunch();
    EXPECT_FALSE(Log::Contains("Blocks: 2"));
    EXPECT_FALSE(Hero().isPunching);
}

struct HighlightCase {
    int toggle;
    bool tinted;
};

TEST(Highlight, TheTouchedBlockTintsGreenOnlyWithTheOptionOn) {
    const engine::Color green(0.3647059f, 1, 0.48235294f, 1);
    for (const auto& c : {HighlightCase{0, false}, HighlightCase{1, true}}) {
        SCOPED_TRACE(c.toggle);
        TestRuntime test;
        PlayerPrefsController::SetToggleHighlight(c.toggle);
        ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), At("block_breakable", "X", 3, 1), Zone(0, 5)}));
        engine::Sprite& sprite = *test.Find("X/Sprite")->GetComponent<engine::Sprite>();
        const engine::Color base = sprite.color;
        engine::SceneObject& zone = *test.Find("Zone");

        // Moving the zone onto the block starts the contact. After 0.15 s red must lie strictly
        // between the base and the green, and after 0.35 s in total the tint must have reached its
        // end colour exactly.
        zone.SetPosition({3, 1, 0});
        test.Seconds(0.15);
        if (c.tinted) {
            EXPECT_LT(sprite.color.r, base.r) << "half way at 0.15 s";
            EXPECT_GT(sprite.color.r, green.r);
        }
        test.Seconds(0.2);
        EXPECT_EQ(sprite.color, c.tinted ? green : base);

        // Ending the contact fades the block back, and with the option off the colour has to be
        // unchanged here too.
        zone.SetPosition({0, 5, 0});
        test.Seconds(0.35);
        EXPECT_EQ(sprite.color, base);
    }
}

TEST(Highlight, SwitchingTheOptionOnShowsOnTheNextContact) {
    TestRuntime test;
    PlayerPrefsController::SetToggleHighlight(0);
    ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), At("block_breakable", "X", 3, 1), Zone(3, 1)}));
    engine::Sprite& sprite = *test.Find("X/Sprite")->GetComponent<engine::Sprite>();
    const engine::Color base = sprite.color;
    test.Seconds(0.1);
    // The zone is already touching the block, so half a second of continued contact must not start
    // a tint. Only after the zone leaves and returns does the new setting show.
    PlayerPrefsController::SetToggleHighlight(1);
    test.Seconds(0.5);
    EXPECT_EQ(sprite.color, base);
    test.Find("Zone")->SetPosition({0, 5, 0});
    // The zone has to stay away for some frames, or the end of the old contact would go unseen and
    // the return would not count as a new one.
    test.Seconds(0.1);
    test.Find("Zone")->SetPosition({3, 1, 0});
    test.Seconds(0.4);
    EXPECT_EQ(sprite.color, test.Find("X")->GetComponent<HighlightBlock>()->highlightColor);
}

TEST(Highlight, ABreakingBlockKeepsItsTint) {
    TestRuntime test;
    PlayerPrefsController::SetToggleHighlight(1);
    ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), At("block_breakable", "X", 3, 1)}));
    HighlightBlock& h = *test.Find("X")->GetComponent<HighlightBlock>();
    h.HighlightActiveBlock();
    test.Seconds(0.1);
    // Stops the tint partway, and the colour is read after the stop. The later UnHighlightBlock
    // must then leave that colour alone instead of fading it back.
    h.KillTween();
    engine::Color frozen = test.Find("X/Sprite")->GetComponent<engine::Sprite>()->color;
    h.UnHighlightBlock();
    test.Seconds(0.4);
    EXPECT_FALSE(h.tweenEnabled);
    EXPECT_EQ(test.Find("X/Sprite")->GetComponent<engine::Sprite>()->color, frozen);
}

struct ZoneCase {
    const char* name;
    json neighbour;  // at (2, 0), reaching into the zone
};

// A punch zone holds the block the last report of a step names; spikes and
// laser emitters beside that block must not clear it.
TEST(HazardLayers, TheHerosZonesDoNotSeeSpikesOrEmitters) {
    // The emitter spans x 1.6 to 2.4 and the zone at 1.5 spans 1.2 to 1.8, so they overlap by 0.2.
    // The target can therefore survive only if the layers keep the two from reporting to each
    // other.
    json emitter = {{"name", "Emitter"},
                    {"layer", "Laser"},
                    {"position", {2, 0}},
                    {"components", {{{"type", "BoxCollider"}, {"size", {0.8, 0.8}}, {"isTrigger", true}}}}};
    const ZoneCase cases[] = {
        {"a spike", At("spike", "Spike", 2, 0)},
        {"a laser emitter", emitter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime test;
        ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), blockworld::Hero(-5, 0, 1),
                                             At("block_floating_breakable", "X", 1, 0), c.neighbour, Zone(1.5, 0)}));
        // Several steps give the neighbour repeated chances to replace or clear the target.
        test.Frames(5);
        EXPECT_EQ(test.Find("Zone")->GetComponent<Punch>()->targetBlock.Get(), test.Find("X")->GetComponent<DestroyBlock>());
    }
}

}  // namespace
