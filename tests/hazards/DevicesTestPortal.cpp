// Portals: pairing by number, who travels, the arrival portal's closing and
// reopening, the trail and the burst, and the number label.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "hazards/Portal.h"
#include "support/TestRuntime.h"

using engine::Log;
using engine::Vec3;
using nlohmann::json;

namespace {

// Only the name, number and place vary; everything else about the portal comes from its template.
json PortalAt(const std::string& name, int number, float x, float y) {
    return {{"prefab", "portal"},
            {"name", name},
            {"position", {x, y}},
            {"override", {{"", {{"Portal", {{"portalNumber", number}}}}}}}};
}

json Services() { return {{"name", "Services"}, {"components", {{{"type", "SFXManager"}}}}}; }

// A traveller (or not) without a body: it stays where it is put.
json Thing(const std::string& kind, float x, float y) {
    json collider = {{"type", "BoxCollider"}, {"size", {0.6, 0.8}}};
    if (kind == "hero")
        return {{"name", "Thing"},
                {"tag", "Player"},
                {"layer", "Player"},
                {"position", {x, y}},
                {"components", {collider, {{"type", "Player"}}}}};
    if (kind == "goal creature")
        return {{"name", "Thing"},
                {"tag", "Target"},
                {"layer", "Target"},
                {"position", {x, y}},
                {"components", {collider, {{"type", "Target"}}}}};
    if (kind == "enemy")
        return {{"name", "Thing"},
                {"tag", "Enemy"},
                {"layer", "Enemy"},
                {"position", {x, y}},
                {"components", {collider, {{"type", "Enemy"}}}}};
    if (kind == "block") return {{"prefab", "block"}, {"name", "Thing"}, {"position", {x, y}}};
    // Any kind not matched above ends up here as a bare collider, so a misspelt kind builds a
    // non-traveller instead of failing.
    return {{"name", "Thing"}, {"position", {x, y}}, {"components", {collider}}};
}

struct Layout {
    struct Placed {
        const char* name;
        int number;
        float x, y;
    };
    const char* title;
    std::vector<Placed> portals;
    std::map<std::string, std::string> partners;  // "" = none
    // Left empty, it skips the log comparison; it does not demand an empty log.
    std::vector<std::string> logLines;
};

TEST(PortalPairing, EachPortalFindsTheOtherOneWithItsNumber) {
    const Layout layouts[] = {
        {"a pair",
         {{"A", 3, 0, 0}, {"B", 3, 5, 2}},
         {{"A", "B"}, {"B", "A"}},
         {"Counter portal pos: (5.00, 2.00, 0.00)", "Counter portal pos: (0.00, 0.00, 0.00)"}},
        {"two pairs",
         {{"A", 1, 0, 0}, {"B", 2, 2, 0}, {"C", 1, 4, 0}, {"D", 2, 6, 0}},
         {{"A", "C"}, {"B", "D"}, {"C", "A"}, {"D", "B"}},
         {}},
        {"a lone number", {{"A", 1, 0, 0}, {"B", 2, 3, 0}}, {{"A", ""}, {"B", ""}}, {}},
        {"three share a number: the last found wins",
         {{"A", 1, 0, 0}, {"B", 1, 2, 0}, {"C", 1, 4, 0}},
         {{"A", "C"}, {"B", "C"}, {"C", "B"}},
         {}},
        {"two on the same spot are not a pair", {{"A", 1, 1, 1}, {"B", 1, 1, 1}}, {{"A", ""}, {"B", ""}}, {}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.title);
        TestRuntime test;
        json objects = json::array({Services()});
        for (const auto& p : l.portals) objects.push_back(PortalAt(p.name, p.number, p.x, p.y));
        ASSERT_TRUE(test.BuildScene(json{{"objects", objects}}));
        // Cleared between building and the first frame, so the log holds only what that frame
        // adds: one line per portal with its partner's position, (5, 2) for A and then (0, 0) for
        // B.
        Log::Clear();
        test.Frames(1);
        // Partners need not be mutual. With A, B and C all numbered 1, A and B both end on C, the
        // last in the list, while C ends on B, the last one other than itself.
        for (const auto& [name, partner] : l.partners) {
            Portal* counter = test.Find(name)->GetComponent<Portal>()->counterPortal.Get();
            EXPECT_EQ(counter ? counter->Owner().name : "", partner) << name;
        }
        if (!l.logLines.empty()) {
            EXPECT_EQ(Log::Lines(), l.logLines);
        }
    }
}

TEST(PortalLabel, ShowsThePortalNumberInDecimal) {
    // 12 makes sure that more than one digit is shown.
    for (int number : {3, 12}) {
        TestRuntime test;
        ASSERT_TRUE(test.BuildScene(json{{"objects", {PortalAt("A", number, 0, 0), PortalAt("B", number, 4, 0)}}}));
        test.Frames(1);
        EXPECT_EQ(test.Find("A/Number")->GetComponent<engine::TextLabel>()->text, std::to_string(number));
        EXPECT_EQ(test.Find("A")->GetComponent<Portal>()->GetPortalNumber(), number);
    }
}

// Pair 3 at (0, 0) and (6, 0), pair 4 at (0, 4) and (6, 4).
struct Portals {
    void Build(std::vector<json> extra = {}) {
        json objects = {Services(), PortalAt("P3 A", 3, 0, 0), PortalAt("P3 B", 3, 6, 0), PortalAt("P4 A", 4, 0, 4),
                        PortalAt("P4 B", 4, 6, 4)};
        for (auto& e : extra) objects.push_back(e);
        ASSERT_TRUE(test.BuildScene(json{{"objects", objects}}));
        // Lets the portals find their partners before a test moves anything.
        test.Frames(2);
    }
    Portal& P(const std::string& name) { return *test.Find(name)->GetComponent<Portal>(); }
    std::string Image(const std::string& portal) { return test.Find(portal + "/Sprite")->GetComponent<engine::Sprite>()->image; }
    Vec3 At(const std::string& name) { return test.Find(name)->Position(); }
    // Walks the object onto a spot and lets one physics step report it.
    void Put(const std::string& name, Vec3 p) {
        test.Find(name)->SetPosition(p);
        test.Frames(2);
    }
    // Counts root objects of this name. Those already marked for destruction are left out, because
    // they can still be listed among the roots.
    int Roots(const std::string& name) {
        int n = 0;
        for (auto& r : test.scene().Roots())
            if (r->name == name && !r->PendingDestroy()) ++n;
        return n;
    }
    TestRuntime test;
};

// Protected inheritance lets test bodies call Build, Put and the rest directly. GoogleTest makes a
// new fixture object for each test, so no closed portal or burst carries over from one test to the
// next.
class PortalWorld : public ::testing::Test, protected Portals {};

TEST(PortalTravel, OnlyTheHeroTheGoalCreatureAndEnemiesTravel) {
    const struct {
        const char* kind;
        bool travels;
    } cases[] = {{"hero", true}, {"goal creature", true}, {"enemy", true}, {"block", false}, {"plain collider", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new world for each kind, since a portal closed by the previous traveller would spoil
        // the next case.
        Portals w;
        w.Build({Thing(c.kind, 3, 0)});
        // Slightly off centre, to tell the outcomes apart: a traveller lands on the partner's
        // centre at x = 6, not at 6.1, and anything else still stands at 0.1.
        w.Put("Thing", {0.1f, 0, 0});
        EXPECT_EQ(w.At("Thing"), c.travels ? Vec3(6, 0, 0) : Vec3(0.1f, 0, 0));
        EXPECT_EQ(w.P("P3 B").isBlocked, c.travels);
        EXPECT_FALSE(w.P("P3 A").isBlocked) << "the departure portal stays open";
        EXPECT_FALSE(w.P("P4 A").isBlocked || w.P("P4 B").isBlocked) << "the other pair is untouched";
    }
}

TEST_F(PortalWorld, TheArrivalPortalClosesForASecondAndSendsAStayingTravellerBack) {
    Build({Thing("hero", 3, 0)});
    Put("Thing", {-0.2f, 0, 0});
    ASSERT_EQ(At("Thing"), Vec3(6, 0, 0));
    EXPECT_EQ(Image("P3 B"), "portal_closed");
    EXPECT_EQ(Image("P3 A"), "portal_0");
    EXPECT_EQ(Roots("Portal Burst"), 1);
    EXPECT_EQ(test.Find("Portal Burst")->Position(), Vec3(6, 0, 0)) << "the burst is at the arrival portal";

    // Together with the two frames in Put this stays just short of the one second the portal is
    // closed; the next 0.25 s goes past it, to about 1.1 s.
    test.Seconds(0.85);
    EXPECT_EQ(At("Thing"), Vec3(6, 0, 0)) << "closed: no way back yet";
    EXPECT_TRUE(P("P3 B").isBlocked);
    EXPECT_EQ(Roots("Portal Burst"), 1);
    test.Seconds(0.25);
    EXPECT_FALSE(P("P3 B").isBlocked);
    EXPECT_EQ(Image("P3 B"), "portal_0");
    EXPECT_EQ(At("Thing"), Vec3(0, 0, 0)) << "still standing on it when it opened: sent back";
    EXPECT_TRUE(P("P3 A").isBlocked) << "and the portal it returns to closes in turn";
    ASSERT_EQ(Roots("Portal Burst"), 1) << "the first burst went after 1 s";
    EXPECT_EQ(test.Find("Portal Burst")->Position(), Vec3(0, 0, 0));

    Put("Thing", {2, 0, 0});  // steps out in time
    // The first portal closed when the hero came back, about 1 s after the first trip. This wait
    // alone outlasts its second, and with nobody standing on it the reopening sends no one across.
    test.Seconds(1.1);
    EXPECT_EQ(At("Thing"), Vec3(2, 0, 0));
    EXPECT_FALSE(P("P3 A").isBlocked);
}

TEST_F(PortalWorld, ASecondTravellerDoesNotPostponeTheReopening) {
    Build({Thing("hero", 3, 0), [] {
               // Thing gives everything it builds the same name, so the second traveller is
               // renamed for Find to tell them apart.
               json t = Thing("enemy", 3, 2);
               t["name"] = "Other";
               return t;
           }()});
    Put("Thing", {0, 0, 0});
    ASSERT_TRUE(P("P3 B").isBlocked);
    // Moved off the arrival portal, or the reopening would send the hero back and close the other
    // portal.
    Put("Thing", {4, 0, 0});
    test.Seconds(0.5);
    Put("Other", {0, 0, 0});
    EXPECT_EQ(At("Other"), Vec3(6, 0, 0)) << "the departure portal is open";
    Put("Other", {4, 2, 0});
    // Since the hero's arrival, 0.5 s and 0.45 s have passed plus the frames run by the Put calls,
    // just over 1 s in all. The enemy arrived only about half a second ago, so if its arrival
    // restarted the wait, the portal would still be closed here.
    test.Seconds(0.45);
    EXPECT_FALSE(P("P3 B").isBlocked) << "the first reopening to finish opens it";
    EXPECT_EQ(Image("P3 B"), "portal_0");
    // Now the enemy's own second is over as well.
    test.Seconds(0.6);
    EXPECT_EQ(Image("P3 B"), "portal_0") << "the second reopening finds it open";
}

TEST_F(PortalWorld, TheTrailFliesFromTheDepartureToTheArrivalPortal) {
    Build({Thing("hero", 3, 4)});
    // Not done through Put, whose second frame would carry the trail further before its start is
    // checked. The traveller stands at y = 4.1, so a trail at y = 4 shows that it starts from the
    // portal and not from the traveller.
    test.Find("Thing")->SetPosition({6, 4.1f, 0});
    test.Frames(1);  // the step that teleports
    ASSERT_EQ(Roots("Portal Trail"), 1);
    Vec3 start = test.Find("Portal Trail")->Position();
    EXPECT_EQ(start.y, 4);
    EXPECT_GT(start.x, 3) << "on its way from the departure portal";
    EXPECT_LT(start.x, 6);
    // The flight is shorter than the trail's life: it has landed by now and rests on the partner,
    // and the 0.4 s below takes it past its 0.5 s.
    test.Seconds(0.15);
    EXPECT_EQ(test.Find("Portal Trail")->Position(), Vec3(0, 4, 0)) << "and lands on the partner";
    test.Seconds(0.4);
    EXPECT_EQ(Roots("Portal Trail"), 0) << "removed after 0.5 s";
}

TEST_F(PortalWorld, APortalWithoutPartnerDoesNothing) {
    // No other portal in this world has number 7.
    Build({PortalAt("Lone", 7, 10, 0), Thing("hero", 3, 0)});
    Put("Thing", {10, 0, 0});
    test.Seconds(0.5);
    EXPECT_EQ(At("Thing"), Vec3(10, 0, 0));
    EXPECT_FALSE(P("Lone").isBlocked);
    EXPECT_EQ(Roots("Portal Trail"), 0);
}

}  // namespace
