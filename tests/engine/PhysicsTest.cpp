/*
 * Checks 2D physics through whole scenes: trigger reports, line casts, layer overlaps, a falling
 * body and colliders moved by their parents. Box makes the JSON for nearly all objects, and two
 * small components record what the engine reports to them. These components must be registered
 * before a scene naming them is built. A test then moves or removes objects, runs frames so that
 * physics can take the change in, and reads the records or casts a line. Tables of cases mostly
 * build a fresh runtime for each row, so that no overlap is carried over.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"
#include "support/TestRuntime.h"

using engine::Collider;
using engine::Layers;
using engine::Vec2;
using engine::Vec3;

namespace {

// Counts the trigger reports its object receives.
class TriggerProbe : public engine::Behaviour {
public:
    ENGINE_COMPONENT(TriggerProbe)
    int enters = 0, stays = 0, exits = 0;
    void OnTriggerEnter2D(Collider&) override { ++enters; }
    void OnTriggerStay2D(Collider&) override { ++stays; }
    void OnTriggerExit2D(Collider&) override { ++exits; }
};

// The box is 0.8 wide and high, so its faces lie 0.4 from `at`; the distances expected below rest
// on that. Without `body` the object has a bare collider. With one, gravity is off, so a dynamic
// box stays where a test puts it.
nlohmann::json Box(const std::string& name, Vec2 at, const std::string& layer, bool trigger, bool probe = false,
                   const char* body = nullptr) {
    nlohmann::json comps = {{{"type", "BoxCollider"}, {"size", {0.8, 0.8}}, {"isTrigger", trigger}}};
    if (body) comps.push_back({{"type", "RigidBody"}, {"kind", body}, {"gravityScale", 0}});
    if (probe) comps.push_back({{"type", "TriggerProbe"}});
    return {{"name", name}, {"position", {at.x, at.y}}, {"layer", layer}, {"components", comps}};
}

class PhysicsTest : public ::testing::Test {
protected:
    // BuildScene looks components up by their type name, so the probe has to be registered first.
    void SetUp() override { engine::ComponentRegistry::Add<TriggerProbe>(); }
    void Build(std::vector<nlohmann::json> objects) { ASSERT_TRUE(test.BuildScene({{"objects", objects}})); }
    TriggerProbe& Probe(const char* name) { return *test.Find(name)->GetComponent<TriggerProbe>(); }
    TestRuntime test;
};

TEST_F(PhysicsTest, TriggerReportsEnterStayOnceAStepAndExit) {
    struct Case {
        const char* body;  // the mover's body kind (none: a bare collider moved by code)
    } cases[] = {{nullptr}, {"Kinematic"}, {"Dynamic"}};
    for (const Case& c : cases) {
        TestRuntime fresh;
        engine::ComponentRegistry::Add<TriggerProbe>();
        ASSERT_TRUE(fresh.BuildScene(
            {{"objects", {Box("Area", {0, 0}, "Default", true, true), Box("Mover", {-3, 0}, "Default", false, false, c.body)}}}));
        auto* area = fresh.Find("Area")->GetComponent<TriggerProbe>();
        engine::SceneObject* mover = fresh.Find("Mover");
        // The mover's near face is at -2.6 and the area's at -0.4, so nothing may be reported yet.
        fresh.Frames(3);
        EXPECT_EQ(area->enters, 0);
        mover->SetPosition({0, 0, 0});
        // Stays are counted in fixed steps, not frames, so the number of steps that really ran is
        // taken from the fixed clock.
        double steps0 = fresh.runtime().time.fixedTime;
        fresh.Seconds(0.5);
        // Adding 0.5 rounds to the nearest step; without it a quotient such as 29.9999 would be
        // cut to 29.
        int steps = static_cast<int>((fresh.runtime().time.fixedTime - steps0) / engine::Time::FIXED_DELTA_TIME + 0.5);
        EXPECT_EQ(area->enters, 1) << (c.body ? c.body : "collider");
        // Either count is accepted because the step that reports the enter may or may not report a
        // stay as well.
        EXPECT_GE(area->stays, steps - 1);
        EXPECT_LE(area->stays, steps);
        // A jump straight out must give one exit and no second enter.
        mover->SetPosition({3, 0, 0});
        fresh.Seconds(0.1);
        EXPECT_EQ(area->exits, 1);
        EXPECT_EQ(area->enters, 1);
    }
}

TEST_F(PhysicsTest, ExitIsReportedWhenTheOtherGoesAway) {
    struct Case {
        const char* how;
        void (*remove)(engine::SceneObject&);
    } cases[] = {
        {"destroyed", [](engine::SceneObject& o) { o.GetScene().Destroy(&o); }},
        {"switched off", [](engine::SceneObject& o) { o.SetActive(false); }},
        {"collider disabled", [](engine::SceneObject& o) { o.GetComponent<Collider>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        TestRuntime fresh;
        engine::ComponentRegistry::Add<TriggerProbe>();
        ASSERT_TRUE(fresh.BuildScene(
            {{"objects", {Box("Area", {0, 0}, "Default", true, true), Box("Block", {0, 0.5f}, "Block", false)}}}));
        // The block spans y 0.1 to 0.9 and the area reaches up to 0.4, so they overlap from the
        // start and the enter is reported before the removal.
        fresh.Seconds(0.1);
        auto* area = fresh.Find("Area")->GetComponent<TriggerProbe>();
        ASSERT_EQ(area->enters, 1) << c.how;
        c.remove(*fresh.Find("Block"));
        fresh.Seconds(0.1);
        EXPECT_EQ(area->exits, 1) << c.how;
    }
}

// Writes "trigger<-other" for every exit its trigger reports.
class ExitLog : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ExitLog)
    static inline std::vector<std::string> exits;
    // Reads the other object's name during the call, so a destroyed object must remain readable
    // until its exits have been reported.
    void OnTriggerExit2D(Collider& other) override { exits.push_back(Owner().name + "<-" + other.Owner().name); }
};

TEST_F(PhysicsTest, EveryExitIsReportedOnceInListOrderWhenManyGoAtOnce) {
    // Two sensors (which do not see each other), each holding both blocks.
    auto sensor = [](const std::string& name) {
        auto s = Box(name, {0, 0}, "BlockSensor", true);
        s["components"].push_back({{"type", "ExitLog"}});
        return s;
    };
    // The order when blocks leave sensors that stay: block by block in the order they went, and
    // for each block the sensors in scene order.
    const std::vector<std::string> blockByBlock = {"A<-1", "B<-1", "A<-2", "B<-2"};
    struct Case {
        const char* how;
        void (*remove)(TestRuntime&);
        std::vector<std::string> expected;
        // Two sensors and two blocks make four colliders; removing the blocks leaves two, whether
        // they were destroyed or switched off.
        size_t collidersLeft;
    } cases[] = {
        {"a frame apart",
         [](TestRuntime& t) {
             t.scene().Destroy(t.Find("1"));
             t.Frames(1);
             t.scene().Destroy(t.Find("2"));
             t.Frames(1);
         },
         blockByBlock, 2},
        {"in one frame",
         [](TestRuntime& t) {
             t.scene().Destroy(t.Find("1"));
             t.scene().Destroy(t.Find("2"));
             t.Frames(1);
         },
         blockByBlock, 2},
        {"switched off, one back and off again",
         [](TestRuntime& t) {
             t.Find("1")->SetActive(false);
             t.Find("2")->SetActive(false);
             // No frame runs between these switches, so coming back for a moment must neither add
             // a second exit for "1" nor move it behind "2".
             t.Find("1")->SetActive(true);
             t.Find("1")->SetActive(false);
             t.Frames(1);
         },
         blockByBlock, 2},
        // Roots go in order: each sensor lets go of what it holds.
        {"scene switch",
         [](TestRuntime& t) {
             // Building an empty scene removes the old one. Exits are now grouped by sensor, not
             // by block, and must be reported during the build, as no frame follows.
             ASSERT_TRUE(t.BuildScene({{"objects", nlohmann::json::array()}}));
         },
         {"A<-1", "A<-2", "B<-1", "B<-2"},
         0},
    };
    for (const Case& c : cases) {
        TestRuntime fresh;
        engine::ComponentRegistry::Add<ExitLog>();
        ASSERT_TRUE(fresh.BuildScene(
            {{"objects",
              {sensor("A"), sensor("B"), Box("1", {0, 0.3f}, "Block", false), Box("2", {0, -0.3f}, "Block", false)}}}));
        // Lets both sensors take hold of both blocks; an exit can be reported only for an overlap
        // already known.
        fresh.Frames(2);
        ExitLog::exits.clear();
        c.remove(fresh);
        EXPECT_EQ(ExitLog::exits, c.expected) << c.how;
        EXPECT_EQ(fresh.runtime().physics->ColliderCount(), c.collidersLeft) << c.how;
        // A block switched back on is held again and let go again.
        if (engine::SceneObject* back = fresh.Find("1")) {
            // Reached only in the switched-off case: elsewhere "1" no longer exists and Find gives
            // null. "2" is still off here.
            back->SetActive(true);
            fresh.Frames(2);
            ExitLog::exits.clear();
            back->SetActive(false);
            // "2" was let go when it was switched off, so destroying it now must add no exit; only
            // "1" is reported, once by each sensor.
            back->GetScene().Destroy(fresh.Find("2"));
            fresh.Frames(1);
            EXPECT_EQ(ExitLog::exits, (std::vector<std::string>{"A<-1", "B<-1"})) << c.how;
        }
    }
}

TEST_F(PhysicsTest, LineCastFindsTheNearestColliderOfTheLayers) {
    Build({Box("Near Block", {2, 0}, "Block", false), Box("Ground", {4, 0}, "Ground", false),
           Box("Far Block", {6, 0}, "Block", false), Box("Sensor", {1, 0}, "Block", true), Box("Twin A", {8, 3}, "Block", false),
           Box("Twin B", {8, 3}, "Block", false)});
    // Casts are made after a frame, once the new colliders have had a chance to reach the physics
    // world.
    test.Frames(1);
    // On the x axis the faces met from the left are at 0.6 (sensor), 1.6, 3.6 and 5.6. A cast to
    // 1.5 therefore stops just short of the near block, and one at y 1 clears the tops at 0.4. The
    // slanted cast crosses the axis at x 2, inside the near block.
    struct Case {
        Vec2 from, to;
        Layers::Mask mask;
        const char* expected;  // nullptr: no hit
    } cases[] = {
        {{0, 0}, {10, 0}, Layers::MaskOf({"Block"}), "Near Block"},  // triggers are not hit
        {{0, 0}, {10, 0}, Layers::MaskOf({"Ground"}), "Ground"},
        {{0, 0}, {10, 0}, Layers::MaskOf({"Ground", "Block"}), "Near Block"},
        {{10, 0}, {0, 0}, Layers::MaskOf({"Block"}), "Far Block"},   // nearest to the start
        {{0, 0}, {1.5f, 0}, Layers::MaskOf({"Block"}), nullptr},     // too short
        {{0, 1}, {10, 1}, Layers::MaskOf({"Block"}), nullptr},       // passes above
        {{2, 0}, {10, 0}, Layers::MaskOf({"Block"}), "Near Block"},  // starting inside counts
        {{0, 0}, {10, 0}, Layers::MaskOf({"Enemy"}), nullptr},
        {{0, -2}, {4, 2}, Layers::MaskOf({"Block"}), "Near Block"},  // slanted
        {{8, 0}, {8, 6}, Layers::MaskOf({"Block"}), "Twin A"},       // a tie goes to the older
        {{8, 6}, {8, 0}, Layers::MaskOf({"Block"}), "Twin A"},
        {{8, 3}, {8, 6}, Layers::MaskOf({"Block"}), "Twin A"},  // inside both
    };
    // One region is refilled for each case, so results left from an earlier mask would show up as
    // a wrong hit.
    engine::PhysicsWorld::CastRegion region;
    for (const Case& c : cases) {
        engine::LineHit hit = engine::Physics().LineCast(c.from, c.to, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(hit) << "cast from " << c.from.x << "," << c.from.y;
        } else {
            ASSERT_TRUE(hit) << c.expected;
            EXPECT_EQ(hit.collider->Owner().name, c.expected);
        }
        // Cast inside a region searched once for many casts: the very same answer.
        engine::Physics().Region({-1, -3}, {11, 7}, c.mask, region);
        engine::LineHit inRegion = region.LineCast(c.from, c.to);
        // Compared exactly and for misses too, so both ways must agree on the collider, the
        // fraction and the point, ties included.
        EXPECT_EQ(inRegion.collider, hit.collider) << "cast from " << c.from.x << "," << c.from.y;
        EXPECT_EQ(inRegion.fraction, hit.fraction);
        EXPECT_EQ(inRegion.point, hit.point);
    }
    // Where along the segment: the near face of the block.
    engine::LineHit hit = engine::Physics().LineCast({0, 0}, {10, 0}, Layers::MaskOf({"Block"}));
    ASSERT_TRUE(hit);
    // The near face is at 2 - 0.4 = 1.6, which is 0.16 of the 10 units cast.
    EXPECT_NEAR(hit.fraction, 0.16f, 0.002f);
    EXPECT_NEAR(hit.point.x, 1.6f, 0.02f);
    EXPECT_NEAR(hit.point.y, 0, 1e-5f);
}

TEST_F(PhysicsTest, TouchingLayersSeesOverlapsOnly) {
    Build({Box("Probe", {0, 0}, "Default", true), Box("Ladder", {0, 0.3f}, "Climbing", true),
           Box("Block", {3, 0}, "Block", false)});
    test.Frames(1);
    auto* probe = test.Find("Probe")->GetComponent<Collider>();
    // The probe reaches up to 0.4 and the ladder down to -0.1, so they overlap although both are
    // triggers without a body. The block, 3 units away, does not count.
    EXPECT_TRUE(probe->IsTouchingLayers(Layers::MaskOf({"Climbing"})));
    EXPECT_FALSE(probe->IsTouchingLayers(Layers::MaskOf({"Block"})));
    test.Find("Ladder")->SetActive(false);
    // The overlap is asked about again after a frame, so that physics has taken the switch-off in.
    test.Frames(1);
    EXPECT_FALSE(probe->IsTouchingLayers(Layers::MaskOf({"Climbing"})));
}

TEST_F(PhysicsTest, DynamicBodyFallsAndLandsOnStaticGround) {
    Build({Box("Ground", {0, 0}, "Ground", false), Box("Crate", {0, 3}, "Block", false, false, "Dynamic")});
    // Box turns gravity off for its bodies; the crate needs it back to fall.
    test.Find("Crate")->GetComponent<engine::RigidBody>()->SetGravityScale(1);
    test.Seconds(2);
    float y = test.Find("Crate")->Position().y;
    // The ground's top at 0.4 plus half the crate's height, 0.4, puts the resting centre at 0.8.
    EXPECT_NEAR(y, 0.8f, 0.05f);
}

// A collider's world place comes from every object above it; physics must
// see a change made anywhere up the chain, through any of the setters.
TEST_F(PhysicsTest, AColliderFollowsEveryChangeAboveIt) {
    // Each row must bring the box from a place clear of the area to exactly (5, 0), where the area
    // stands. Turning the root by -90 takes (0, 5) to (5, 0). Scaling it by 2 takes (2.5, 0) to
    // (5, 0) and makes the box 1.6 high, so its lower face is at -0.8, not -0.4.
    struct Case {
        const char* what;
        Vec2 mid, box;    // local positions under Root (at 0,0) and Mid
        float lowerFace;  // of the box after the change
        void (*change)(engine::SceneObject& root, engine::SceneObject& mid, engine::SceneObject& box);
        // Null when one change is enough. Otherwise it runs after further frames, when physics has
        // already seen the box under its new parent.
        void (*later)(engine::Scene& scene) = nullptr;  // a step after the change
    } cases[] = {
        {"root moved",
         {0, 0},
         {0, 0},
         -0.4f,
         [](auto& root, auto&, auto&) {
             root.SetLocalPosition({5, 0, 0});
         }},
        {"middle moved",
         {0, 0},
         {0, 0},
         -0.4f,
         [](auto&, auto& mid, auto&) {
             mid.SetLocalPosition({5, 0, 0});
         }},
        {"own world position set",
         {1, 1},
         {0, 0},
         -0.4f,
         [](auto&, auto&, auto& box) {
             // Mid is at (1, 1), so the local position must come out as (4, -1) for the box to
             // stand at (5, 0) in the world.
             box.SetPosition({5, 0, 0});
         }},
        {"root rotated", {0, 5}, {0, 0}, -0.4f, [](auto& root, auto&, auto&) { root.SetLocalRotation(-90); }},
        {"root scaled",
         {0, 0},
         {2.5f, 0},
         -0.8f,
         [](auto& root, auto&, auto&) {
             root.SetLocalScale({2, 2, 1});
         }},
        {"moved to another parent",
         {0, 0},
         {0, 0},
         -0.4f,
         [](auto& root, auto&, auto& box) {
             engine::SceneObject& other = root.GetScene().CreateObject("Other", nullptr);
             other.SetLocalPosition({5, 0, 0});
             // False keeps the local position, so the box jumps along with its new parent instead
             // of staying where it was in the world.
             box.SetParent(&other, false);
         }},
        {"its new parent moved",
         {0, 0},
         {0, 0},
         -0.4f,
         [](auto& root, auto&, auto& box) { box.SetParent(&root.GetScene().CreateObject("Other", nullptr), false); },
         [](engine::Scene& scene) {
             scene.FindObject("Other")->SetLocalPosition({5, 0, 0});
         }},
        {"its old parent moved",
         {0, 3},
         {5, 0},
         -0.4f,
         [](auto& root, auto&, auto& box) { box.SetParent(&root.GetScene().CreateObject("Other", nullptr), false); },
         [](engine::Scene& scene) {
             // The box starts at (5, 3) and drops to (5, 0) when it leaves Mid. If it still
             // followed Root, this move would carry it to x 2 and the cast below would miss it.
             scene.FindObject("Root")->SetLocalPosition({-3, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        TestRuntime fresh;
        engine::ComponentRegistry::Add<TriggerProbe>();
        nlohmann::json box = Box("Box", c.box, "Block", false);
        // Root and Mid have no components, so a change made to them can reach physics only through
        // the box below them.
        nlohmann::json mid = {{"name", "Mid"}, {"position", {c.mid.x, c.mid.y}}, {"children", {box}}};
        nlohmann::json root = {{"name", "Root"}, {"children", {mid}}};
        ASSERT_TRUE(fresh.BuildScene({{"objects", {Box("Area", {5, 0}, "Default", true, true), root}}}));
        fresh.Frames(2);
        auto* area = fresh.Find("Area")->GetComponent<TriggerProbe>();
        // Rules out a box that touched the area before the change, which would make the single
        // enter below prove nothing.
        ASSERT_EQ(area->enters, 0) << c.what;
        c.change(*fresh.Find("Root"), *fresh.Find("Root/Mid"), *fresh.Find("Root/Mid/Box"));
        fresh.Frames(2);
        if (c.later) {
            c.later(fresh.Find("Root")->GetScene());
            fresh.Frames(2);
        }
        EXPECT_EQ(area->enters, 1) << c.what;
        // Physics() takes no runtime, so it has to answer for `fresh` although the fixture's own
        // runtime exists too. The line runs upwards at x 5, so the first face it meets is the
        // lower one, which checks place and size together; the area is not in the mask.
        engine::LineHit hit = engine::Physics().LineCast({5, -2}, {5, 2}, Layers::MaskOf({"Block"}));
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit.collider->Owner().name, "Box") << c.what;
        EXPECT_NEAR(hit.point.y, c.lowerFace, 0.05f) << c.what << ": the box's lower face";
    }
}

}  // namespace
