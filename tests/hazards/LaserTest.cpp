/*
 * Lights a laser in small built scenes and checks where its beam ends, what dies on it and which
 * effects go on and off with it. Most tests call Build, which adds the services and an emitter at
 * the origin and lets one frame pass, then use Emitter to light the laser and read the result.
 * Beam ends are read in the spawn point's local space and end effects in world space, so the two
 * differ by 0.5 even in open air.
 */
#include "hazards/Laser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HazardWorld.h"
#include "engine/core/FeedbackPlayer.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "hazards/Enemy.h"
#include "levels/Target.h"
#include "player/Player.h"

using hazardworld::At;
using hazardworld::json;
using hazardworld::Victim;

namespace {

// The shipped emitter at the origin: the beam is measured from x = 0.5 (its
// laser spawn point), the casts start at x = 0.55, the drawn beam adds 0.1
// and the end effect 0.05 when a block stops the beam.
struct Emitter {
    explicit Emitter(TestRuntime& t) : test(t) {}
    // The accessors look their object up by path on every call and dereference the result, so they
    // may be used only once Build has succeeded.
    Laser& laser() { return *test.Find("Laser/Emitter")->GetComponent<Laser>(); }
    engine::LineRenderer& line() { return *test.Find("Laser/Emitter/Laser Spawn")->GetComponent<engine::LineRenderer>(); }
    float EndVFXX() { return test.Find("Laser/Emitter/End VFX")->Position().x; }
    // Fires it directly (in play only a charge does) and runs one frame.
    void Fire() {
        laser().EnableLaser();
        test.Frames(1);
    }
    TestRuntime& test;
};

// Takes the list by value, so the services and the laser are appended to a copy and a const table
// row stays as it was.
bool Build(TestRuntime& test, json objects) {
    objects.push_back(blockworld::Services());
    objects.push_back(At("laser", "Laser", 0, 0));
    if (!blockworld::Build(test, objects)) return false;
    test.Frames(1);  // the emitter starts dark
    return true;
}

struct LengthCase {
    const char* name;
    std::vector<json> objects;
    float beamEnd;  // x of line point 1, in the spawn point's local space
    float endVFX;   // world x of the end effect
};

TEST(LaserBeam, EndsAtTheNearFaceOfTheFirstBlockOrRunsThirtyUnits) {
    // A block at x = 3 has its near face at 2.5: the free length is 2.5 - 0.5 = 2, the line ends
    // at 2 + 0.1 = 2.1 and the effect sits at 2.5 + 0.05 = 2.55. The block at x = 1 begins right
    // at the spawn point, which leaves length 0 plus the two additions. When no block stops the
    // beam neither addition applies, and 30 local is 30.5 in the world. The block at 32 starts at
    // 31.5, beyond that end.
    const LengthCase cases[] = {
        {"open air", {}, 30, 30.5f},
        {"a block three cells on", {At("block", "B", 3, 0)}, 2.1f, 2.55f},
        {"the nearer of two blocks", {At("block", "Far", 7, 0), At("block", "Near", 4, 0)}, 3.1f, 3.55f},
        {"a block right against the emitter", {At("block", "B", 1, 0)}, 0.1f, 0.55f},
        {"a special block stops it too", {At("block_special", "S", 5, 0)}, 4.1f, 4.55f},
        {"ground is not a block", {At("ground", "G", 3, 0)}, 30, 30.5f},
        {"a block a row higher", {At("block", "B", 3, 1)}, 30, 30.5f},
        {"a block behind the emitter", {At("block", "B", -2, 0)}, 30, 30.5f},
        {"a block past thirty units", {At("block", "B", 32, 0)}, 30, 30.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime test;
        ASSERT_TRUE(Build(test, c.objects));
        Emitter e(test);
        e.Fire();
        EXPECT_TRUE(e.line().Enabled());
        EXPECT_FLOAT_EQ(e.line().GetPosition(1).x, c.beamEnd);
        EXPECT_EQ(e.line().GetPosition(1).y, 0);
        EXPECT_FLOAT_EQ(e.EndVFXX(), c.endVFX);
        EXPECT_EQ(test.Find("Laser/Emitter/End VFX")->Position().y, 0) << "the end effect stays on the beam's row";
    }
}

struct KillCase {
    const char* name;
    const char* victim;  // Player, Target or Enemy
    float x;
    std::vector<json> blocks;
    bool dies;
};

// A dead player or target stays in the scene with died set, so o is dereferenced for them. For an
// enemy the failed lookup itself is the sign of death, which is why the null test comes last.
bool IsDead(TestRuntime& test, const std::string& kind) {
    engine::SceneObject* o = test.Find("Victim");
    if (kind == "Player") return o->GetComponent<Player>()->died;
    if (kind == "Target") return o->GetComponent<Target>()->died;
    return o == nullptr;  // an enemy is removed at the end of the frame
}

TEST(LaserBeam, KillsWhatIsOnTheBeamUpToTheFirstBlock) {
    std::vector<KillCase> cases;
    // The same five positions run for every kind of victim. The block at 5 has its near face at
    // 4.5, between the victims at 3 and 6; an open beam ends at 30.5, so 25 is within reach and
    // 31.5 is not.
    for (const char* kind : {"Player", "Target", "Enemy"}) {
        cases.push_back({"in front of the block", kind, 3, {At("block", "B", 5, 0)}, true});
        cases.push_back({"behind the block", kind, 6, {At("block", "B", 5, 0)}, false});
        cases.push_back({"far along an open beam", kind, 25, {}, true});
        cases.push_back({"past the beam's reach", kind, 31.5f, {}, false});
        cases.push_back({"behind the emitter", kind, -2, {}, false});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.victim) + ", " + c.name);
        TestRuntime test;
        std::vector<json> objects = c.blocks;
        objects.push_back(Victim(c.victim, "Victim", c.x, 0));
        ASSERT_TRUE(Build(test, objects));
        Emitter(test).Fire();
        // The laser is still lit in this second frame, so the rows that expect survival have to
        // hold for two lit frames.
        test.Frames(1);
        EXPECT_EQ(IsDead(test, c.victim), c.dies);
    }
}

// Near is struck in the first frame but leaves the scene only at its end, so it still shields Far
// during that frame. The second frame's cast finds the way clear and reaches x = 6.
TEST(LaserBeam, EachCastStrikesOnlyTheFirstColliderOnTheBeam) {
    TestRuntime test;
    ASSERT_TRUE(Build(test, {Victim("Enemy", "Near", 3, 0), Victim("Enemy", "Far", 6, 0)}));
    Emitter(test).Fire();
    EXPECT_EQ(test.Find("Near"), nullptr);
    EXPECT_NE(test.Find("Far"), nullptr) << "hidden behind the nearer enemy this frame";
    test.Frames(1);
    EXPECT_EQ(test.Find("Far"), nullptr);
}

TEST(LaserBeam, BurnsABreakableBlockAtOnceAndReachesTheNextBlockAFrameLater) {
    TestRuntime test;
    json camera = {{"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}}}}};
    ASSERT_TRUE(Build(test, {camera, At("block_breakable", "X", 3, 0), At("block", "B", 6, 0)}));
    Emitter e(test);
    blockworld::Sightings burns("Block Burn VFX");
    // The laser is enabled without Fire, so that burns steps the very first lit frame and can see
    // a burst that starts in it. The breakable block at 3 gives 2.1 in that frame; once it is
    // gone, the block at 6 gives 5.5 - 0.5 + 0.1 = 5.1.
    e.laser().EnableLaser();
    burns.Run(test, 1.0 / 60);
    EXPECT_FLOAT_EQ(e.line().GetPosition(1).x, 2.1f) << "the first frame ends at the breakable block";
    EXPECT_EQ(test.Find("X"), nullptr) << "burnt at the end of the frame";
    EXPECT_TRUE(test.Find("Laser/Emitter")->GetComponent<engine::FeedbackPlayer>()->IsPlaying());
    burns.Run(test, 0.5);
    EXPECT_FLOAT_EQ(e.line().GetPosition(1).x, 5.1f);
    EXPECT_EQ(burns.Count(), 1u) << "one burn, one burst";
    EXPECT_NE(test.Find("B"), nullptr);
}

// An emitter whose effect groups hold effects, a child without one and a
// grandchild effect.
json HandMadeEmitter() {
    // With playOnAwake off, an effect that emits later must have been started by the laser and not
    // by the scene.
    auto effect = [](const std::string& name, json children = json::array()) {
        return json{{"name", name},
                    {"components", {{{"type", "ParticleSystem"}, {"loop", true}, {"rate", 5}, {"playOnAwake", false}}}},
                    {"children", children}};
    };
    // Center carries a ParticleSystem of its own besides its child C1. Like Plain and Grandchild
    // it must stay out of the laser's list, which takes the groups' direct children and not the
    // groups themselves.
    return {{"name", "Emitter"},
            {"layer", "Laser"},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {0.8, 0.8}}, {"isTrigger", true}},
              {{"type", "Laser"},
               {"lineRenderer", "Emitter/Beam"},
               {"startVFX", "Emitter/Start"},
               {"endVFX", "Emitter/End"},
               {"CenterVFX", "Emitter/Center"}}}},
            {"children",
             {{{"name", "Beam"}, {"components", {{{"type", "LineRenderer"}}}}},
              {{"name", "Start"}, {"children", {effect("S1"), {{"name", "Plain"}}, effect("S2")}}},
              {{"name", "End"}, {"children", {effect("E1", json::array({effect("Grandchild")}))}}},
              {{"name", "Center"},
               {"components", {{{"type", "ParticleSystem"}, {"playOnAwake", false}}}},
               {"children", {effect("C1")}}}}}};
}

TEST(LaserEffects, CollectsTheDirectChildrensEffectsAndStartsDark) {
    TestRuntime test;
    ASSERT_TRUE(blockworld::Build(test, json::array({HandMadeEmitter()})));
    test.Frames(1);
    Laser& laser = *test.Find("Emitter")->GetComponent<Laser>();
    std::vector<std::string> names;
    for (auto& p : laser.particles) names.push_back(p->Owner().name);
    // The order is part of the check: start group, end group, then center, with the children of a
    // group in scene order.
    EXPECT_EQ(names, (std::vector<std::string>{"S1", "S2", "E1", "C1"}));
    EXPECT_FALSE(laser.laserEnabled);
    EXPECT_FALSE(test.Find("Emitter/Beam")->GetComponent<engine::LineRenderer>()->Enabled());

    laser.EnableLaser();
    for (auto& p : laser.particles) EXPECT_TRUE(p->IsEmitting()) << p->Owner().name;
    EXPECT_FALSE(test.Find("Emitter/End/E1/Grandchild")->GetComponent<engine::ParticleSystem>()->IsEmitting());
    EXPECT_TRUE(test.Find("Emitter/Beam")->GetComponent<engine::LineRenderer>()->Enabled());

    laser.DisableLaser();
    for (auto& p : laser.particles) EXPECT_FALSE(p->IsEmitting()) << p->Owner().name;
    EXPECT_FALSE(test.Find("Emitter/Beam")->GetComponent<engine::LineRenderer>()->Enabled());
}

TEST(LaserEffects, ADarkLaserNeitherMovesItsBeamNorKills) {
    TestRuntime test;
    // json::array keeps the single victim a list; a bare pair of braces around one json value can
    // be read as that value itself, depending on the compiler.
    ASSERT_TRUE(Build(test, json::array({Victim("Player", "Victim", 3, 0)})));
    Emitter e(test);
    test.Frames(5);
    EXPECT_FALSE(test.Find("Victim")->GetComponent<Player>()->died);
    EXPECT_EQ(e.line().GetPosition(1).x, 0) << "the data's end point, untouched while dark";
}

}  // namespace
