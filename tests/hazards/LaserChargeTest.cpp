/*
 * Follows the link between a charge and a laser emitter: arming, finding the emitter, powering it,
 * and losing it again. Once armed, a charge probes for an emitter on its right, switches it on and
 * remembers it; when the contact ends it switches the emitter off and forgets it. Most tests read
 * this from the enabled flag, the remembered laser, the glow and the sounds played. Sounds are
 * found by a scan after each frame, so tests that count them advance time through the recorder.
 */
#include "hazards/LaserCharge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HazardWorld.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleSystem.h"
#include "hazards/Laser.h"

using hazardworld::At;
using hazardworld::json;

namespace {

// The shipped emitter at (0, 0) and a charge block somewhere near it.
class LaserChargeTest : public ::testing::Test {
protected:
    // The one frame run here comes on top of the times in the tests, so their checks keep some
    // distance from the 2 s arming moment.
    void Build(float chargeX, float chargeY = 0, std::vector<json> more = {}) {
        json objects = {blockworld::Services(), At("laser", "Laser", 0, 0), At("laser_charge", "Charge", chargeX, chargeY)};
        for (auto& m : more) objects.push_back(m);
        ASSERT_TRUE(blockworld::Build(test, objects));
        sounds.Frames(test, 1);
    }
    Laser& laser() { return *test.Find("Laser/Emitter")->GetComponent<Laser>(); }
    LaserCharge& charge() { return *test.Find("Charge/Laser Charge")->GetComponent<LaserCharge>(); }
    // Tells whether particles are being emitted, which switches at once, while the light below
    // fades and needs time to reach its full value.
    bool Glowing() { return test.Find("Charge/Laser Charge/Charge VFX")->GetComponent<engine::ParticleSystem>()->IsEmitting(); }
    float Light() { return test.Find("Charge/Laser Charge/Glow")->GetComponent<engine::Light2D>()->intensity; }
    // Adding 0.5 rounds to the nearest frame before the cast cuts off the fraction, so 1.9 s
    // becomes 114 frames.
    void Seconds(double s) { sounds.Frames(test, int(s * 60 + 0.5)); }

    TestRuntime test;
    hazardworld::Sounds sounds;
};

// Checked at 1.9 s and 2.1 s, either side of the arming. The charge touches the emitter from the
// start, so the contact alone must not power it.
TEST_F(LaserChargeTest, ArmsAfterTwoSecondsAndThenFiresTheLaserItTouches) {
    Build(-1);
    Seconds(1.9);
    EXPECT_FALSE(charge().enableCharge);
    EXPECT_FALSE(laser().laserEnabled) << "an unarmed charge changes nothing";
    EXPECT_FALSE(charge().laser);
    Seconds(0.2);
    EXPECT_TRUE(charge().enableCharge);
    EXPECT_TRUE(laser().laserEnabled);
    EXPECT_EQ(charge().laser.Get(), &laser());
    EXPECT_TRUE(Glowing());
    EXPECT_EQ(sounds.Count("chargelaser"), 1);
    Seconds(1);
    EXPECT_FLOAT_EQ(Light(), 1) << "the glow has faded in";
    EXPECT_EQ(sounds.Count("chargelaser"), 1) << "no sound while the power holds";
}

struct ProbeCase {
    const char* name;
    float x, y;
    bool powers;
};

// The charge looks to its right only, so it has to sit in the cell at x -1 in the emitter's own
// row. The other rows move it by a single cell to show that neither a longer reach nor a diagonal
// counts.
TEST(LaserChargeProbe, PowersOnlyTheEmitterDirectlyOnItsRight) {
    const ProbeCase cases[] = {
        {"directly left of the emitter", -1, 0, true},
        {"two cells left", -2, 0, false},
        {"directly right of the emitter", 1, 0, false},
        {"a row higher", -1, 1, false},
        {"a row lower", -1, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime test;
        ASSERT_TRUE(blockworld::Build(test, {blockworld::Services(), At("laser_floating", "Laser", 0, 0),
                                             At("laser_charge_floating", "Charge", c.x, c.y)}));
        test.Seconds(2.2);
        EXPECT_EQ(test.Find("Laser/Emitter")->GetComponent<Laser>()->laserEnabled, c.powers);
    }
}

// The bare trigger is on the Laser layer in the cell where the probe looks, but no Laser belongs
// to it. The real emitter is three rows lower, out of reach, so the charge must carry on with
// nothing remembered.
TEST_F(LaserChargeTest, AProbeHitWithoutALaserAboveItIsIgnored) {
    json bare = {{"name", "Bare"},
                 {"layer", "Laser"},
                 {"position", {0, 3}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {0.8, 0.8}}, {"isTrigger", true}}}}};
    Build(-1, 3, {bare});
    Seconds(2.5);
    EXPECT_FALSE(charge().laser);
    EXPECT_FALSE(Glowing());
    EXPECT_EQ(sounds.Count("chargelaser"), 0);
}

// A way to break the contact. The lambdas capture nothing, so they convert to a plain function
// pointer.
struct SeparationCase {
    const char* name;
    void (*separate)(TestRuntime&);
};

TEST(LaserChargeSeparation, DarkensTheLaserAtOnceAndReconnectingFiresItAgain) {
    const SeparationCase cases[] = {
        {"the charge block shifted away",
         [](TestRuntime& t) {
             t.Find("Charge")->SetPosition({-2, 0, 0});
         }},
        {"the emitter block fallen a row",
         [](TestRuntime& t) {
             t.Find("Laser")->SetPosition({0, -1, 0});
         }},
        {"the charge block fallen a row",
         [](TestRuntime& t) {
             t.Find("Charge")->SetPosition({-1, -1, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime test;
        hazardworld::Sounds sounds;
        ASSERT_TRUE(
            blockworld::Build(test, {blockworld::Services(), At("laser", "Laser", 0, 0), At("laser_charge", "Charge", -1, 0)}));
        // 130 frames are about 2.17 s, enough for the charge to arm and fire.
        sounds.Frames(test, 130);
        Laser& laser = *test.Find("Laser/Emitter")->GetComponent<Laser>();
        LaserCharge& charge = *test.Find("Charge/Laser Charge")->GetComponent<LaserCharge>();
        auto* glow = test.Find("Charge/Laser Charge/Charge VFX")->GetComponent<engine::ParticleSystem>();
        ASSERT_TRUE(laser.laserEnabled);

        c.separate(test);
        // A single frame has to be enough, both for losing the contact here and for finding it
        // again below.
        sounds.Frames(test, 1);
        EXPECT_FALSE(laser.laserEnabled);
        EXPECT_FALSE(glow->IsEmitting());
        EXPECT_FALSE(charge.laser);
        EXPECT_EQ(sounds.Count("disablelaser"), 1);

        // Both blocks are put back whichever one was moved, so the same lines serve all three
        // cases. The charge is still armed, so it fires again without a second wait of 2 s.
        test.Find("Laser")->SetPosition({0, 0, 0});
        test.Find("Charge")->SetPosition({-1, 0, 0});
        sounds.Frames(test, 1);
        EXPECT_TRUE(laser.laserEnabled);
        EXPECT_TRUE(glow->IsEmitting());
        EXPECT_EQ(sounds.Count("chargelaser"), 2);
        EXPECT_EQ(sounds.Count("disablelaser"), 1);
    }
}

TEST_F(LaserChargeTest, ALaserDestroyedWhilePoweredEndsThePowerLikeASeparation) {
    Build(-1);
    Seconds(2.2);
    ASSERT_TRUE(Glowing());
    // Destroying the parent block takes the emitter child with it. From here on laser() must not
    // be called, as its lookup would find nothing.
    test.scene().Destroy(test.Find("Laser"));
    Seconds(0.1);
    EXPECT_FALSE(Glowing());
    EXPECT_EQ(sounds.Count("disablelaser"), 1);
}

// Switching off differs from a separation in two ways: no sound is played, and the remembered
// laser is kept.
TEST_F(LaserChargeTest, ASwitchedOffChargeDarkensItsLaserSilentlyAndNeverPowersAgain) {
    Build(-1);
    Seconds(2.2);
    ASSERT_TRUE(laser().laserEnabled);
    charge().DiasbleLaserFunctions();
    EXPECT_FALSE(laser().laserEnabled);
    EXPECT_FALSE(Glowing());
    EXPECT_EQ(charge().laser.Get(), &laser()) << "it still names its laser";
    EXPECT_FALSE(charge().enableCharge);

    // Moving away and back would fire the laser again if the charge were still armed, as the
    // separation test shows; here the cleared enableCharge has to prevent it.
    test.Find("Charge")->SetPosition({-2, 0, 0});
    Seconds(0.2);
    test.Find("Charge")->SetPosition({-1, 0, 0});
    Seconds(0.5);
    EXPECT_FALSE(laser().laserEnabled);
    EXPECT_EQ(sounds.Count("disablelaser"), 0);
    EXPECT_EQ(sounds.Count("chargelaser"), 1);
}

TEST_F(LaserChargeTest, SwitchedOffBeforeArmingItNeverArms) {
    Build(-1);
    Seconds(0.5);
    charge().DiasbleLaserFunctions();
    // Runs to 2.5 s, past the moment when the charge would have armed.
    Seconds(2);
    EXPECT_FALSE(charge().enableCharge);
    EXPECT_FALSE(laser().laserEnabled);
}

// Two bare charges probing the same emitter.
json BareCharge(const std::string& name, float y) {
    // The small offsets in y, 0.1 and -0.1, keep both charges within the emitter's row, so their
    // probes meet the same laser.
    return {{"name", name}, {"position", {-0.8, y}}, {"components", {{{"type", "LaserCharge"}}}}};
}

TEST(LaserChargeSharing, TheFirstChargeToLoseContactDarkensASharedLaserForGood) {
    TestRuntime test;
    ASSERT_TRUE(blockworld::Build(
        test, {blockworld::Services(), At("laser_floating", "Laser", 0, 0), BareCharge("A", 0.1f), BareCharge("B", -0.1f)}));
    test.Seconds(2.2);
    Laser& laser = *test.Find("Laser/Emitter")->GetComponent<Laser>();
    LaserCharge& a = *test.Find("A")->GetComponent<LaserCharge>();
    LaserCharge& b = *test.Find("B")->GetComponent<LaserCharge>();
    ASSERT_TRUE(laser.laserEnabled);
    EXPECT_EQ(a.laser.Get(), &laser);
    EXPECT_EQ(b.laser.Get(), &laser);

    // Only A leaves. B's contact never breaks, and power is given when a contact begins, not
    // renewed while it lasts, so the laser stays dark after A has switched it off.
    test.Find("A")->SetPosition({-3, 0.1f, 0});
    test.Seconds(0.5);
    EXPECT_FALSE(laser.laserEnabled);
    EXPECT_EQ(b.laser.Get(), &laser) << "the other still remembers it and does not fire it again";
}

}  // namespace
