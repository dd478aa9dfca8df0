// The texts of every level (tutorial, instruction and story texts, with
// their key pictures) laid out in the real font, in every language, at the
// window shapes players use: none may leave the world view or lie over
// another, since any of them can be on screen together (tutorial texts stay
// the whole level, story texts once shown, instructions for seconds).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Localization.h"
#include "engine/interface/TextLabel.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMeasure.h"
#include "platform/DisplaySpriteByPlatform.h"
#include "support/TestRuntime.h"

namespace {

// One measured rectangle in screen pixels, with a name that lets a failure message say which text
// or picture it belongs to.
struct Box {
    std::string what;  // the message id, or the key picture beside one
    engine::Camera::PixelRect rect;
};

// The comparisons are strict, so boxes that merely touch do not overlap: one from 0 to 10 and one
// starting at 10 are apart. Both axes must intersect.
bool Overlap(const engine::Camera::PixelRect& a, const engine::Camera::PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Edges are inclusive: a box flush with the border of the view is still inside.
bool Inside(const engine::Camera::PixelRect& r, const engine::Camera::PixelRect& view) {
    return r.x >= view.x && r.y >= view.y && r.x + r.w <= view.x + view.w && r.y + r.h <= view.y + view.h;
}

// For messages only. Fractions are cut off, so a box that leaves the view by less than a pixel can
// print the same numbers as one that fits.
std::string Describe(const engine::Camera::PixelRect& r) {
    return "[" + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.w)) + "x" + std::to_string(static_cast<int>(r.h)) + "]";
}

// The level's texts and key pictures as the window renderer would place them.
std::vector<Box> Layout(engine::SceneObject& texts, const engine::Camera& camera) {
    // Walks the tree with its own stack instead of recursion. Neither alpha nor active state is
    // looked at: texts that start hidden are measured like visible ones, which the test relies on,
    // since it never lets them fade in.
    std::vector<Box> boxes;
    std::vector<engine::SceneObject*> open = {&texts};
    while (!open.empty()) {
        engine::SceneObject* o = open.back();
        open.pop_back();
        for (auto& child : o->Children()) open.push_back(child.get());
        if (auto* label = o->GetComponent<engine::TextLabel>()) {
            // Empty when there is no font to measure with. That is reported as a failure and not
            // skipped silently, because a missing box could never collide with anything.
            auto rect = engine::MeasureWorldLabel(*label, camera);
            if (!rect) {
                ADD_FAILURE() << "no font to measure " << label->message << " with (install fonts-unifont)";
                continue;
            }
            boxes.push_back({label->message, *rect});
        }
        // This behaviour is what marks a sprite as a key picture; other sprites under the texts
        // are not measured. The sprite is expected on the same object.
        if (o->GetComponent<DisplaySpriteByPlatform>()) {
            auto* sprite = o->GetComponent<engine::Sprite>();
            // The sprite's size is in world units and becomes pixels through the camera's scale:
            // 0.5 units at 100 pixels per unit are 50 pixels.
            const float ppu = camera.PixelsPerUnit();
            const engine::Vec2 at = camera.WorldToScreen(o->Position().xy());
            const engine::Vec2 size{sprite->size.x * ppu, sprite->size.y * ppu};
            // A picture beside a text is named after that text's message id, as many pictures may
            // share one object name. Without such a parent its own name has to do.
            const std::string owner = o->Parent() && o->Parent()->GetComponent<engine::TextLabel>()
                                          ? o->Parent()->GetComponent<engine::TextLabel>()->message
                                          : o->name;
            // The position is the picture's centre while the box starts at its corner, hence half
            // the size is taken off: a centre of 400 and a width of 50 start at 375.
            boxes.push_back({"the key picture of " + owner, {at.x - size.x / 2, at.y - size.y / 2, size.x, size.y}});
        }
    }
    return boxes;
}

TEST(LevelTextLayout, EveryTextStaysInTheViewAndApartInEveryLanguageAndWindowShape) {
    TestRuntime test;
    ASSERT_TRUE(test.LoadBuildList());
    // Window shapes are set through the null renderer's Resize, so the test cannot run with any
    // other renderer.
    auto* renderer = dynamic_cast<engine::NullRenderer*>(&engine::Rendering());
    ASSERT_NE(renderer, nullptr);
    struct Window {
        int w, h;
    } windows[] = {{1920, 1080}, {1280, 720}, {1024, 768}};
    engine::SceneManager& scenes = *test.runtime().scenes;
    int levels = 0;
    for (int index = 0; index < scenes.SceneCount(); ++index) {
        const std::string file = scenes.FileOf(index);
        // The length is checked first because size() is unsigned: 6 taken from a shorter name
        // would wrap around to a huge position, and substr would throw.
        if (file.size() < 6 || file.substr(file.size() - 6) != ".level") continue;
        ++levels;
        ASSERT_TRUE(scenes.LoadNow(index)) << file;
        // Looked up anew after each load, as the pointers belong to the level just loaded.
        // Languages and window shapes then vary without loading it again.
        engine::SceneObject* texts = test.Find("Texts");
        const engine::Camera* camera = engine::Camera::Main();
        ASSERT_NE(texts, nullptr) << file;
        ASSERT_NE(camera, nullptr) << file;
        for (const std::string& language : engine::Localization::LanguageNames()) {
            ASSERT_TRUE(engine::Localization::Instance().SetCurrentLanguage(language));
            for (const Window& window : windows) {
                // Must come before the view and the boxes are computed, since both depend on the
                // window's size.
                renderer->Resize(window.w, window.h);
                const std::string where =
                    file + ", " + language + ", " + std::to_string(window.w) + "x" + std::to_string(window.h) + ": ";
                const engine::Camera::PixelRect view = camera->ViewRect();
                std::vector<Box> boxes = Layout(*texts, *camera);
                for (size_t i = 0; i < boxes.size(); ++i) {
                    EXPECT_TRUE(Inside(boxes[i].rect, view))
                        << where << boxes[i].what << " " << Describe(boxes[i].rect) << " leaves the view " << Describe(view);
                    // Starting at i + 1 compares each pair once and no box with itself: three
                    // boxes give three comparisons.
                    for (size_t j = i + 1; j < boxes.size(); ++j)
                        EXPECT_FALSE(Overlap(boxes[i].rect, boxes[j].rect))
                            << where << boxes[i].what << " " << Describe(boxes[i].rect) << " lies over " << boxes[j].what << " "
                            << Describe(boxes[j].rect);
                }
            }
        }
    }
    // The localization is one shared instance, so the last language tried would otherwise carry
    // over to tests that run later in the same process.
    engine::Localization::Instance().SetCurrentLanguage(engine::Localization::DEFAULT_LANGUAGE);
    // Guards against a loop that found no levels and so had nothing to fail on.
    EXPECT_GE(levels, 8) << "the build list's levels were not found";
}

}  // namespace
