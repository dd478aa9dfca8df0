// Texts measured headless in the game's font, as the window renderer
// rasterises them: the outline adds its width on every side, and a world
// label's rectangle follows the camera's scale and the label's alignment.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/interface/TextLabel.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/TextMeasure.h"
#include "support/TestRuntime.h"

namespace {

TEST(TextMeasure, TheOutlineAddsItsWidthOnEverySide) {
    engine::TextRequest plain;
    plain.text = "Punch";
    plain.pixels = 40;
    auto bare = engine::MeasureText(plain);
    ASSERT_TRUE(bare) << "no font (install fonts-unifont)";
    EXPECT_GT(bare->w, 0);
    struct Case {
        float share;
        int pixelsPerSide;
    } cases[] = {{1.0f / 14, 2}, {0.1f, 4}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        engine::TextRequest outlined = plain;
        outlined.outline = true;
        outlined.outlineWidth = c.share;
        auto size = engine::MeasureText(outlined);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->w, bare->w + 2 * c.pixelsPerSide);
        EXPECT_EQ(size->h, bare->h + 2 * c.pixelsPerSide);
    }
}

TEST(TextMeasure, AWorldLabelsRectangleFollowsTheCameraAndItsAlignment) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(
        {{"objects",
          {{{"name", "Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}, {"viewSize", {20, 11.25}}}}}},
           {{"name", "Centre"},
            {"position", {2, 1}},
            {"components", {{{"type", "TextLabel"}, {"text", "Walk"}, {"height", 0.5}}}}},
           {{"name", "Left"},
            {"position", {2, 1}},
            {"components", {{{"type", "TextLabel"}, {"text", "Walk"}, {"height", 0.5}, {"align", "Left"}}}}}}}}));
    const engine::Camera& camera = *engine::Camera::Main();
    struct Case {
        int w, h;
    } windows[] = {{1920, 1080}, {1280, 720}};
    for (const Case& c : windows) {
        SCOPED_TRACE(c.w);
        static_cast<engine::NullRenderer&>(*t.runtime().renderer).Resize(c.w, c.h);
        const float ppu = c.w / 20.0f;
        auto centre = engine::MeasureWorldLabel(*t.Find("Centre")->GetComponent<engine::TextLabel>(), camera);
        auto left = engine::MeasureWorldLabel(*t.Find("Left")->GetComponent<engine::TextLabel>(), camera);
        ASSERT_TRUE(centre && left);
        const float anchorX = c.w / 2.0f + 2 * ppu, anchorY = c.h / 2.0f - 1 * ppu;
        EXPECT_NEAR(centre->x + centre->w / 2, anchorX, 1);
        EXPECT_NEAR(centre->y + centre->h / 2, anchorY, 1);
        EXPECT_NEAR(left->x, anchorX, 1);
        // The line height is the label's height in window pixels; the font
        // adds a little leading and the outline its two sides.
        EXPECT_NEAR(centre->h, 0.5f * ppu, 0.5f * ppu * 0.3f);
    }
}

}  // namespace
