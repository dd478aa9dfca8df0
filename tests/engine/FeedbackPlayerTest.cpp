/*
 * Plays camera shakes, colour flashes and scale punches in a small scene and checks that each one
 * shows, ends on time and puts back what it changed. A Stage builds the scene from the settings of
 * two players; a test then calls PlayFeedbacks and steps frames of 1/60 s. What is compared is
 * state outside the player, the camera's offset or an object's scale, or the player's own flash
 * colour and IsPlaying. The frame counts are picked to land just before or after an effect's end,
 * so changing a duration means changing them too.
 */
#include "engine/core/FeedbackPlayer.h"

#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "support/TestRuntime.h"

using engine::FeedbackPlayer;
using engine::Vec2;
using engine::Vec3;
using json = nlohmann::json;

namespace {

// A camera whose view already carries an offset, a block to punch and two
// feedback players configured by `a` and `b`.
struct Stage {
    TestRuntime t;
    engine::Camera* cam = nullptr;
    FeedbackPlayer* first = nullptr;
    FeedbackPlayer* second = nullptr;
    const Vec2 rest{0.25f, -0.125f};

    // Takes the settings by value because it writes the component type into them. A test that
    // passes only `a` gets a second player without any effect configured.
    Stage(json a, json b = json::object()) {
        a["type"] = "FeedbackPlayer";
        b["type"] = "FeedbackPlayer";
        EXPECT_TRUE(t.BuildScene({{"objects",
                                   {{{"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}}}}},
                                    {{"name", "Block"}, {"scale", {1, 1, 1}}},
                                    {{"name", "First"}, {"components", {a}}},
                                    {{"name", "Second"}, {"components", {b}}}}}}));
        cam = t.Find("Main Camera")->GetComponent<engine::Camera>();
        // The offset is not zero, so a shake that ended by clearing it instead of restoring it
        // would fail the comparisons with `rest`.
        cam->shakeOffset = rest;
        first = t.Find("First")->GetComponent<FeedbackPlayer>();
        second = t.Find("Second")->GetComponent<FeedbackPlayer>();
        // One frame passes before any test plays a feedback, so start-up work is over by then.
        t.Frames(1);
    }
};

TEST(FeedbackPlayer, ShakeGivesTheCameraBackExactly) {
    // The second shake lasts 0.25 s against the first one's 0.5 s. Started at 0.3 s it ends near
    // 0.55 s, after the first; started at 0.05 s it ends near 0.3 s, while the first is still
    // running.
    struct Case {
        const char* name;
        float timeScale;
        double secondStartsAt;  // < 0: only the first player shakes
    } cases[] = {
        {"one shake", 1, -1},
        {"a frozen game still shakes for the full real time", 0, -1},
        {"an overlapping shake that ends later", 1, 0.3},
        {"an overlapping shake that ends first", 1, 0.05},
    };
    for (const Case& c : cases) {
        Stage s({{"shakeDuration", 0.5}, {"shakeAmplitude", 0.3}}, {{"shakeDuration", 0.25}, {"shakeAmplitude", 0.2}});
        s.t.runtime().time.timeScale = c.timeScale;
        s.first->PlayFeedbacks();
        bool moved = false;
        double elapsed = 0;
        bool secondStarted = false;
        // 0.9 s outlasts the latest ending, about 0.55 s, so the checks after the loop see a
        // camera at rest.
        while (elapsed < 0.9) {
            if (c.secondStartsAt >= 0 && !secondStarted && elapsed >= c.secondStartsAt) {
                s.second->PlayFeedbacks();
                secondStarted = true;
            }
            s.t.Frames(1);
            elapsed += 1 / 60.0;
            Vec2 d = s.cam->shakeOffset - s.rest;
            if (d.Length() > 0.01f) moved = true;
            // The bound is both amplitudes together, 0.3 + 0.2, with a little room for float
            // rounding.
            EXPECT_LE(d.Length(), 0.5f + 1e-4f) << c.name;
        }
        EXPECT_TRUE(moved) << c.name;
        EXPECT_FALSE(s.first->IsPlaying()) << c.name;
        EXPECT_EQ(s.cam->shakeOffset, s.rest) << c.name;
        EXPECT_EQ(s.t.Find("Main Camera")->Position(), Vec3(0, 0, -10)) << "the shake leaves the camera object alone";
    }

    // The shake runs for its duration, not longer.
    Stage s(json{{"shakeDuration", 0.5}});
    s.first->PlayFeedbacks();
    // 25 frames are about 0.42 s, inside the 0.5 s shake; the 6 after them make 31 frames or 0.52
    // s, just past it.
    s.t.Frames(25);
    EXPECT_TRUE(s.first->IsPlaying());
    s.t.Frames(6);
    EXPECT_FALSE(s.first->IsPlaying());
    EXPECT_EQ(s.cam->shakeOffset, s.rest);

    // Switching a player off mid-shake gives the camera back at once.
    s.first->PlayFeedbacks();
    s.t.Frames(5);
    s.t.Find("First")->SetActive(false);
    EXPECT_EQ(s.cam->shakeOffset, s.rest);
    s.first->PlayFeedbacks();
    s.t.Frames(5);
    EXPECT_EQ(s.cam->shakeOffset, s.rest) << "a switched-off player plays nothing";
}

TEST(FeedbackPlayer, FlashFadesOut) {
    Stage s(json{{"flashDuration", 0.5}, {"flashColor", {1, 0.5, 0, 0.8}}});
    EXPECT_EQ(s.first->FlashColor().a, 0);
    s.first->PlayFeedbacks();
    EXPECT_FLOAT_EQ(s.first->FlashColor().a, 0.8f);
    EXPECT_EQ(s.first->FlashColor().g, 0.5f);
    s.t.runtime().time.timeScale = 0;
    s.t.Frames(15);
    // With game time stopped, 15 frames are still 0.25 s of real time, half the flash: 0.8 * 0.5 =
    // 0.4. The next 16 frames carry it past 0.5 s.
    EXPECT_NEAR(s.first->FlashColor().a, 0.4f, 0.01f);
    s.t.Frames(16);
    EXPECT_EQ(s.first->FlashColor().a, 0);
    EXPECT_FALSE(s.first->IsPlaying());
}

TEST(FeedbackPlayer, PunchReturnsTheScaleWithoutDrift) {
    Stage s({{"punchDuration", 0.3}, {"punchTarget", "Block"}, {"punchScale", {0.5, 0.5, 0}}},
            {{"punchDuration", 0.3}, {"punchScale", {0.2, 0.2, 0}}});
    engine::SceneObject* block = s.t.Find("Block");
    s.first->PlayFeedbacks();
    // 3 frames are 0.05 s, well inside the 0.3 s punch, so the scale must be off its rest value
    // here.
    s.t.Frames(3);
    EXPECT_NE(block->LocalScale(), Vec3::One());
    // Played again mid-swing: it starts from the rest scale, not the swollen one.
    s.first->PlayFeedbacks();
    s.t.Frames(30);
    EXPECT_EQ(block->LocalScale(), Vec3::One());
    EXPECT_FALSE(s.first->IsPlaying());

    // Without a target the player punches its own object.
    s.second->PlayFeedbacks();
    s.t.Frames(3);
    EXPECT_NE(s.t.Find("Second")->LocalScale(), Vec3::One());
    s.t.Frames(30);
    EXPECT_EQ(s.t.Find("Second")->LocalScale(), Vec3::One());
}

}  // namespace
