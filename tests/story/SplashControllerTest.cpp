#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "support/TestRuntime.h"

namespace {

// The splash hides the cursor; it comes back when the mouse moves or when
// the start screen opens, and stays hidden while the mouse is still.
TEST(SplashCursor, HiddenUntilTheMouseMovesOrTheStartScreenOpens) {
    struct Case {
        const char* what;
        float stillSeconds;  // before the mouse moves
        bool moves;
        float thenSeconds;   // after the move (or more still time)
        bool visible;
        const char* scene;
    } cases[] = {
        {"still on the splash", 1.0f, false, 0.5f, false, "00_Splash"},
        {"mouse moves on the splash", 1.0f, true, 0.1f, true, "00_Splash"},
        {"start screen opens", 2.0f, false, 1.0f, true, "01_Start Screen"},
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
