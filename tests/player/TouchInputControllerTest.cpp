// The touch layer in shipped levels: it is there only with touch controls,
// the hero then follows the stick and the punch button (Space too) and a
// keyboard beside them, a pad in use or an open panel hides it, its pause
// button pauses, and the shift button slides in with a special and out
// after the shift.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/RectTransform.h"
#include "levels/LevelController.h"
#include "player/Player.h"
#include "player/TouchInputController.h"
#include "support/TestRuntime.h"

using engine::InputFrame;
using engine::Vec2;

namespace {

constexpr const char* LAYER = "Level Frame/Touch Layer";
constexpr const char* SHIFT_BUTTON = "Level Frame/Touch Layer/Controls/Shift Button";
const Vec2 STICK{250, 250};  // canvas units, as in data/prefabs/touch_layer.json
const Vec2 PUNCH{1920 - 220, 220};
const Vec2 SHIFT{1920 - 110, 480};
const Vec2 PAUSE{1920 - 270, 1080 - 250};

// One touch for each point, turned from canvas units into the window coordinates that an
// InputFrame carries. The order of the points is the order of the touches.
InputFrame Fingers(std::vector<Vec2> canvasPoints) {
    InputFrame f;
    for (Vec2 p : canvasPoints) f.touches.push_back(engine::Canvas::CanvasToWindow(p));
    return f;
}

class TouchLevel : public ::testing::Test {
protected:
    // The touch flag has to be set before the level loads, because the layer is there or missing
    // from the start of the level. The method returns void since the ASSERT macros need that.
    void Load(int level, bool touch) {
        ASSERT_TRUE(test.LoadBuildList());
        engine::App().touchControls = touch;
        ASSERT_TRUE(test.runtime().scenes->LoadNow(level));
        test.Frames(30);  // the level starts
        player = test.scene().FindObjectOfType<Player>();
        ASSERT_NE(player, nullptr);
    }
    // Looks the button up afresh on each call and uses it unchecked, so it needs a level loaded
    // with touch controls.
    float ShiftButtonX() { return test.Find(SHIFT_BUTTON)->GetComponent<engine::RectTransform>()->anchoredPosition.x; }

    TestRuntime test;
    Player* player = nullptr;
};

TEST_F(TouchLevel, WithoutTouchControlsThereIsNoLayerAndFire1Punches) {
    Load(1, false);
    EXPECT_EQ(test.Find(LAYER), nullptr);
    EXPECT_FALSE(player->isTouchActive);
    InputFrame fire;
    fire.buttons = {"Fire1"};
    test.Frames(2, fire);
    EXPECT_TRUE(player->isPunchPressed);
}

TEST_F(TouchLevel, TheHeroFollowsTheStickThePunchButtonAndTheKeyboard) {
    Load(1, true);
    ASSERT_NE(test.Find(LAYER), nullptr);
    EXPECT_TRUE(player->isTouchActive);
    EXPECT_TRUE(test.scene().FindObjectOfType<LevelController>()->GetTouchInput());

    struct Step {
        const char* what;
        InputFrame input;
        bool punch;
        float horizontal;
    };
    InputFrame keys;
    keys.buttons = {"Fire1"};
    keys.axes = {{"Horizontal", 1}};
    InputFrame space;
    space.keys = {"Space"};
    InputFrame stickAgainstKeys = Fingers({{STICK.x + 130, STICK.y}});
    stickAgainstKeys.axes = {{"Horizontal", -1}};
    Step steps[] = {
        {"a keyboard beside the controls steers and punches", keys, true, 1},
        {"the stick pushed right walks", Fingers({{STICK.x + 130, STICK.y}}), false, 1},
        {"the punch button under the other thumb", Fingers({{STICK.x + 130, STICK.y}, PUNCH}), true, 1},
        {"the punch finger alone: held, the stick idle", Fingers({PUNCH}), true, 0},
        {"the stick leads over the keys", stickAgainstKeys, false, 1},
        {"all fingers lifted", InputFrame{}, false, 0},
        {"Space down punches like the button", space, true, 0},
        {"Space up lets go", InputFrame{}, false, 0},
    };
    for (const Step& s : steps) {
        test.Frames(3, s.input);
        EXPECT_EQ(player->isPunchPressed, s.punch) << s.what;
        EXPECT_NEAR(player->horizontal, s.horizontal, 1e-3f) << s.what;
    }

    // Runs made before keys acted beside the controls play as they did.
    engine::App().inputBesideTouch = false;
    test.Frames(3, keys);
    EXPECT_FALSE(player->isPunchPressed) << "an old run's keys beside the controls did nothing";
    EXPECT_NEAR(player->horizontal, 0, 1e-3f);
    test.Frames(3, Fingers({{STICK.x + 130, STICK.y}, PUNCH}));
    EXPECT_TRUE(player->isPunchPressed);
    EXPECT_NEAR(player->horizontal, 1, 1e-3f);
}

TEST_F(TouchLevel, APadInUseHidesTheControlsAndTheHeroReadsThePad) {
    Load(1, true);
    // Fetched while the controls are showing and kept, so that both checks below read the same
    // object.
    auto* controls = test.Find("Level Frame/Touch Layer/Controls");
    InputFrame pad;
    pad.controllers = {"Controller (Xbox One For Windows)"};
    pad.buttons = {"Fire1"};
    test.Frames(3, pad);
    EXPECT_FALSE(controls->ActiveSelf());
    EXPECT_FALSE(player->TouchControlsInUse());
    EXPECT_TRUE(player->isPunchPressed);

    InputFrame unplugged;
    // The list still has one entry, but its name is empty. Such an entry must not count as a pad
    // in use, or the controls would stay hidden.
    unplugged.controllers = {""};
    test.Frames(3, unplugged);
    EXPECT_TRUE(controls->ActiveSelf());
    EXPECT_TRUE(player->TouchControlsInUse());
}

// Touch alone can pause and leave: the pause button opens the pause panel,
// the controls step aside while it is up (a held punch lets go), and its
// Resume brings them back.
TEST_F(TouchLevel, ThePauseButtonPausesAndThePanelHidesTheControls) {
    Load(5, true);
    auto* controls = test.Find("Level Frame/Touch Layer/Controls");
    auto* pause = test.Find("Level Frame/Panels/Pause Panel");
    ASSERT_NE(test.Find("Level Frame/Touch Layer/Controls/Pause Button"), nullptr);
    test.Frames(3, Fingers({PUNCH}));
    ASSERT_TRUE(player->isPunchPressed);
    test.Frames(2, Fingers({PUNCH, PAUSE}));
    test.Frames(2, Fingers({PUNCH}));  // the pause finger lifted: a tap
    EXPECT_TRUE(pause->ActiveSelf());
    EXPECT_EQ(test.runtime().time.timeScale, 0);
    EXPECT_FALSE(controls->ActiveSelf()) << "not drawn over the panel";
    EXPECT_FALSE(player->isPunchPressed) << "the punch finger's release never comes";

    const Vec2 resume{1920 / 2.0f, 1080 / 2.0f + 70};  // as in data/prefabs/level_frame.json
    test.Frames(1);                                    // the punch finger lifts
    test.Frames(2, Fingers({resume}));
    test.Frames(1);
    EXPECT_EQ(test.runtime().time.timeScale, 1);
    test.Seconds(0.4);
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_TRUE(controls->ActiveSelf());
    EXPECT_FALSE(player->isPunchPressed);
}

TEST_F(TouchLevel, TheShiftButtonSlidesInWithASpecialAndOutAfterTheShift) {
    Load(7, true);
    // The start position is where the button stands when shown; the hidden place is that x plus
    // the offset. The comparisons are exact, so a slide has to end right on its target.
    const float shown = test.scene().FindObjectOfType<TouchInputController>()->shiftButtonPosStart.x;
    EXPECT_EQ(ShiftButtonX(), shown + TouchInputController::SHIFT_BUTTON_HIDDEN_OFFSET) << "hidden from the start";

    // Walk right over the special at x = 4 up to the block at x = 9.
    test.Frames(240, Fingers({{STICK.x + 130, STICK.y}}));
    EXPECT_EQ(ShiftButtonX(), shown) << "a special brings the button in";

    auto* block = test.Find("Grid/Block 9,4");
    ASSERT_NE(block, nullptr);
    // Read before the tap, as the same block object is asked again after it has moved.
    float blockX = block->Position().x;
    test.Frames(6, Fingers({SHIFT}));
    test.Frames(1);  // lifted: the tap shifts
    // Time for both movements to finish: the row by one unit and the button back to its hidden
    // place.
    test.Frames(24);
    EXPECT_EQ(block->Position().x, blockX + 1) << "the shift moved the row";
    EXPECT_EQ(ShiftButtonX(), shown + TouchInputController::SHIFT_BUTTON_HIDDEN_OFFSET) << "and the button went out";
}

}  // namespace
