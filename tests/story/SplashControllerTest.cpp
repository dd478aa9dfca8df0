#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "support/TestRuntime.h"

namespace {

// The splash hides the cursor; it comes back when the mouse moves or when
// the start screen opens, and stays hidden while the mouse is still.
TEST(SplashCursor, HiddenUntilTheMouseMovesOrTheStartScreenOpens) {
    struct Case {
        const char* what;
        float stillSeconds;  // before the mouse moves
        bool moves;
        float thenSeconds;  // after the move (or more still time)
        bool visible;
        const char* scene;
    } cases[] = {
        {"still on the splash", 1.0f, false, 0.5f, false, "00_Splash"},
        {"mouse moves on the splash", 1.0f, true, 0.1f, true, "00_Splash"},
        {"start screen opens", 3.0f, false, 1.0f, true, "01_Start Screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestRuntime test;
        ASSERT_TRUE(test.LoadBuildList());
        ASSERT_TRUE(test.runtime().scenes->LoadNow(0));
        EXPECT_FALSE(engine::App().CursorVisible());
        test.Frames(static_cast<int>(c.stillSeconds * 60));
        EXPECT_FALSE(engine::App().CursorVisible());
        if (c.moves) {
            engine::InputFrame moved;
            moved.mouseDelta = {3, 0};
            test.Frames(1, moved);
        }
        test.Frames(static_cast<int>(c.thenSeconds * 60));
        EXPECT_EQ(test.scene().Name(), c.scene);
        EXPECT_EQ(engine::App().CursorVisible(), c.visible);
    }
}

}  // namespace

#include "engine/core/SceneObject.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/RectTransform.h"

namespace {

nlohmann::json LogoScene(float delay, float duration) {
    return {{"objects",
             {{{"name", "Canvas"},
               {"components", {{{"type", "Canvas"}}}},
               {"children",
                {{{"name", "Start"}, {"components", {{{"type", "RectTransform"}, {"anchoredPosition", {-500, 40}}}}}},
                 {{"name", "Part"},
                  {"components",
                   {{{"type", "RectTransform"}, {"anchoredPosition", {100, -20}}},
                    {{"type", "Image"}, {"color", {1, 1, 1, 0.8}}},
                    {{"type", "Logo"}},
                    {{"type", "LogoFadeEffect"},
                     {"fadeStart", "Canvas/Start"},
                     {"fadeDuration", duration},
                     {"fadeStartDelay", delay},
                     {"easeFunction", "Linear"}}}}}}}}}}};
}

// The logo part waits at the start rectangle for its delay, slides to its
// scene place over its duration and stays there; the logo image fades from
// transparent to its scene opacity over 3 s.
TEST(SplashLogo, SlidesAfterItsDelayAndFadesInOverThreeSeconds) {
    struct Case {
        float seconds;
        float x, y;   // anchored position
        float alpha;  // -1: only "between 0 and 0.8, exclusive"
    } cases[] = {
        {0.0f, -500, 40, 0}, {0.9f, -500, 40, -1}, {1.5f, -200, 10, -1}, {2.0f, 100, -20, -1}, {3.5f, 100, -20, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        TestRuntime test;
        ASSERT_TRUE(test.BuildScene(LogoScene(1.0f, 1.0f)));
        test.Seconds(c.seconds);
        engine::SceneObject* part = test.Find("Canvas/Part");
        ASSERT_NE(part, nullptr);
        const auto* rect = part->GetComponent<engine::RectTransform>();
        EXPECT_NEAR(rect->anchoredPosition.x, c.x, 12);
        EXPECT_NEAR(rect->anchoredPosition.y, c.y, 2);
        const float a = part->GetComponent<engine::Image>()->Alpha();
        if (c.alpha >= 0) {
            EXPECT_NEAR(a, c.alpha, 0.01f);
        } else {
            EXPECT_GT(a, 0.0f);
            EXPECT_LT(a, 0.8f);
        }
    }
}

}  // namespace
