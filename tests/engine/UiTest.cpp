// The interface layer headless: layout, letterboxing, state colours,
// navigation, slider and input field rules, pointer and touch, and the
// text cache.
#include <gtest/gtest.h>
#include <algorithm>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/interface/Button.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/InputField.h"
#include "engine/interface/Localization.h"
#include "engine/interface/LocalizationToken.h"
#include "engine/interface/Slider.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/Toggle.h"
#include "engine/interface/UiSystem.h"
#include "engine/interface/UiTweens.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// Reads the demo scene from the tests' data, found by a path relative to the game's data
// directory. Each call parses the file anew, so a caller such as WithDialog may edit its copy
// without touching another test. A missing or broken file makes the parse throw, which ends the
// test there.
nlohmann::json DemoScene() {
    std::ifstream in(std::string(BLOCKFALL_DATA_DIR) + "/../tests/data/ui_demo.json");
    return nlohmann::json::parse(in);
}

// Window pixels of a canvas point in the headless 1280x720 window.
Vec2 At(Vec2 canvas) { return Canvas::CanvasToWindow(canvas); }

// One frame of mouse input. The position is in window pixels, so canvas points go through At
// first. Button 0 is listed only while it is down: a frame without it after a frame with it is
// what the interface sees as the release.
InputFrame Pointer(Vec2 window, bool down) {
    InputFrame f;
    f.mousePosition = window;
    if (down) f.mouseButtons = {0};
    return f;
}

// Plays a full click as three frames at one spot: hover, press, release. The centre is worked out
// once, before the first frame, so the pointer does not follow a control that moves during the
// click. What lies on top at that point gets the click, which the modal panel test relies on.
void Click(TestRuntime& t, SceneObject* obj) {
    Vec2 p = At(CanvasRectOf(*obj).Center());
    t.Frames(1, Pointer(p, false));
    t.Frames(1, Pointer(p, true));
    t.Frames(1, Pointer(p, false));
}

// Compares within a hundredth of a unit, since scales such as 2/3 leave rounding behind. The four
// checks do not stop the test, so a failure shows every side that is off, each with the case's
// name.
void ExpectRect(const UiRect& a, const UiRect& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 0.01f) << what;
    EXPECT_NEAR(a.y, b.y, 0.01f) << what;
    EXPECT_NEAR(a.w, b.w, 0.01f) << what;
    EXPECT_NEAR(a.h, b.h, 0.01f) << what;
}

}  // namespace

// Expected rectangles are in canvas units of the 1920x1080 reference screen, with the origin at
// the bottom left and y going up. The centred case gives 1920/2 - 200/2 = 860 and 1080/2 - 100/2 =
// 490. With stretched anchors sizeDelta is added to the parent's size: 1920 - 40 = 1880 wide,
// which leaves 20 on each side. Scale acts about the pivot, so 100x100 at scale 2 by 0.5 becomes
// 200x50 with its corner still at 960,540.
TEST(UiLayout, AnchorsPivotAndScalePlaceRectangles) {
    struct Case {
        const char* what;
        nlohmann::json rect;
        Vec3 scale;
        UiRect expected;
    } cases[] = {
        {"centred", {{"sizeDelta", {200, 100}}}, {1, 1, 1}, {860, 490, 200, 100}},
        {"bottom-left corner",
         {{"anchorMin", {0, 0}},
          {"anchorMax", {0, 0}},
          {"pivot", {0, 0}},
          {"anchoredPosition", {10, 20}},
          {"sizeDelta", {50, 60}}},
         {1, 1, 1},
         {10, 20, 50, 60}},
        {"top-right pivot",
         {{"anchorMin", {1, 1}}, {"anchorMax", {1, 1}}, {"pivot", {1, 1}}, {"sizeDelta", {300, 100}}},
         {1, 1, 1},
         {1620, 980, 300, 100}},
        {"stretched with margins",
         {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-40, -20}}},
         {1, 1, 1},
         {20, 10, 1880, 1060}},
        {"scaled about the pivot", {{"pivot", {0, 0}}, {"sizeDelta", {100, 100}}}, {2, 0.5f, 1}, {960, 540, 200, 50}},
    };
    // Each case gets its own runtime and scene, so no layout carries over. The cases list just the
    // properties that matter to them; the component's type is added to a copy, as the case itself
    // is const.
    for (const Case& c : cases) {
        TestRuntime t;
        nlohmann::json rect = c.rect;
        rect["type"] = "RectTransform";
        ASSERT_TRUE(
            t.BuildScene({{"objects",
                           {{{"name", "Canvas"},
                             {"components", {{{"type", "Canvas"}}}},
                             {"children", {{{"name", "R"}, {"scale", {c.scale.x, c.scale.y, 1}}, {"components", {rect}}}}}}}}}))
            << c.what;
        // Layout is asked for straight after the scene is built, with no frame run: CanvasRectOf
        // has to give the right rectangle without waiting for an update.
        ExpectRect(CanvasRectOf(*t.Find("Canvas/R")), c.expected, c.what);
    }
}

// Nested layout: a parent's scale must shrink both the size and the offsets of what is inside it,
// and an object with no rectangle of its own must not break the chain between a child and the
// panel above.
TEST(UiLayout, ChildrenFollowTheirParentsRectangleAndScale) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene({{"objects",
                               {{{"name", "Canvas"},
                                 {"components", {{{"type", "Canvas"}}}},
                                 {"children",
                                  {{{"name", "Panel"},
                                    {"scale", {0.5, 0.5, 1}},
                                    {"components", {{{"type", "RectTransform"}, {"sizeDelta", {800, 400}}}}},
                                    {"children",
                                     {{{"name", "Corner"},
                                       {"components",
                                        {{{"type", "RectTransform"},
                                          {"anchorMin", {1, 1}},
                                          {"anchorMax", {1, 1}},
                                          {"pivot", {1, 1}},
                                          {"anchoredPosition", {-10, -10}},
                                          {"sizeDelta", {100, 50}}}}}},
                                      {{"name", "Group"},
                                       {"children",
                                        {{{"name", "Fill"},
                                          {"components",
                                           {{{"type", "RectTransform"},
                                             {"anchorMin", {0, 0}},
                                             {"anchorMax", {1, 1}},
                                             {"sizeDelta", {0, 0}}}}}}}}}}}}}}}}}}));
    // The panel is 400x200 around the centre; the corner sits 5 scaled units in from its top-right.
    ExpectRect(CanvasRectOf(*t.Find("Canvas/Panel")), {760, 440, 400, 200}, "panel");
    // The panel spans 760 to 1160 across and 440 to 640 up. Its scale of 0.5 turns the margin of
    // 10 into 5 and the size of 100x50 into 50x25, so the left edge is 1160 - 5 - 50 = 1105 and
    // the bottom is 640 - 5 - 25 = 610.
    ExpectRect(CanvasRectOf(*t.Find("Canvas/Panel/Corner")), {1105, 610, 50, 25}, "corner");
    // Group has no RectTransform, so Fill's stretched anchors measure against the panel's
    // rectangle as if the group were not there.
    ExpectRect(CanvasRectOf(*t.Find("Canvas/Panel/Group/Fill")), {760, 440, 400, 200}, "fill through a plain group");
}

// The scale is the smaller of the two ratios, so the whole reference screen fits, and the space
// left over is split evenly. For 1800x600 the ratios are 0.9375 and 0.5556; the second wins, the
// content is about 1066.7 wide and each side bar is about 366.7. For 1000x1000 the width decides:
// the content is 562.5 high, with bars of 218.75 above and below.
TEST(UiLayout, TheReferenceScreenIsLetterboxedIntoAnyWindow) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    } cases[] = {
        {1920, 1080, 1, 0, 0},
        {1280, 720, 2.0f / 3, 0, 0},
        {1800, 600, 600.0f / 1080, (1800 - 1920 * 600.0f / 1080) / 2, 0},
        {1000, 1000, 1000.0f / 1920, 0, (1000 - 1080 * 1000.0f / 1920) / 2},
    };
    // Fit depends on nothing but the two sizes, so these cases need no runtime and no window.
    for (const Case& c : cases) {
        Letterbox box = Canvas::Fit(c.w, c.h);
        EXPECT_NEAR(box.scale, c.scale, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(box.offset.x, c.offsetX, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(box.offset.y, c.offsetY, 0.01f) << c.w << "x" << c.h;
        // Corners of the reference screen land on the edges of the content area.
        Vec2 topLeft = box.ToWindow({0, Canvas::REFERENCE_HEIGHT}, Canvas::REFERENCE_HEIGHT);
        // Canvas y grows upwards and window y downwards. The canvas point with x at full width and
        // y at 0 is therefore the bottom-right corner in the window, and ToWindow needs the
        // content's height to turn the axis over.
        Vec2 bottomRight = box.ToWindow({Canvas::REFERENCE_WIDTH, 0}, Canvas::REFERENCE_HEIGHT);
        EXPECT_NEAR(topLeft.x, c.offsetX, 0.01f);
        EXPECT_NEAR(bottomRight.y, c.h - c.offsetY, 0.01f);
        // ToContent has to undo ToWindow, offset and flip included. Pointer input depends on this
        // way back: a window position is turned into a canvas point before hit testing.
        Vec2 back = box.ToContent(box.ToWindow({123, 456}, 1080), 1080);
        EXPECT_NEAR(back.x, 123, 0.01f);
        EXPECT_NEAR(back.y, 456, 0.01f);
    }
}

TEST(UiLayout, HitTestingFollowsTheWindowShape) {
    // Three shapes: one with the reference screen's proportions and no bars, a wide one with bars
    // at the sides and a tall one with bars above and below. The size goes into the options before
    // the runtime is made, so the scene starts out in that window.
    for (auto [w, h] : {std::pair{1280, 720}, {1800, 600}, {700, 1000}}) {
        RuntimeOptions o;
        o.window.width = w;
        o.window.height = h;
        TestRuntime t(o);
        ASSERT_TRUE(t.BuildScene(DemoScene()));
        SceneObject* play = t.Find("Canvas/Panel/Play");
        // The point goes from canvas to window and back before the hit test, the way a real
        // pointer position arrives. A bar offset applied in one direction and not in the other
        // would miss the button in the second and third windows.
        Vec2 centre = Canvas::CanvasToWindow(CanvasRectOf(*play).Center());
        EXPECT_EQ(UiSystem::HitTest(t.scene(), Canvas::WindowToCanvas(centre)), play->GetComponent<Button>()) << w << "x" << h;
        // Just outside its left edge is the panel: it catches the pointer but is no control.
        Vec2 outside = Canvas::CanvasToWindow({CanvasRectOf(*play).x - 5, CanvasRectOf(*play).Center().y});
        EXPECT_EQ(UiSystem::HitTest(t.scene(), Canvas::WindowToCanvas(outside)), nullptr);
    }
}

// The steps play one after the other on the same button and depend on their order: the pressed
// frame follows a hover, and the next frame, with the mouse button up again, is the release that
// completes the click.
TEST(UiButton, StateColoursFollowPointerSelectionAndInteractable) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    SceneObject* playObj = t.Find("Canvas/Panel/Play");
    auto* play = playObj->GetComponent<Button>();
    // Without a fade the tint reaches the state's colour within the single frame each step runs,
    // so it can be compared exactly. ColoursFadeOnRealTime covers the fade itself.
    play->colors.fadeDuration = 0;
    // Another control holds the selection, so Play shows its pointer states.
    Ui().SetSelected(t.Find("Canvas/Panel/Music"));
    // The second point lies at the canvas's bottom-left corner, away from the Play button, so the
    // first step starts with the pointer off the control.
    Vec2 on = At(CanvasRectOf(*playObj).Center()), off = At({5, 5});
    struct Step {
        const char* what;
        InputFrame input;
        bool select;
        bool interactable;
        Selectable::State state;
    } steps[] = {
        {"normal", Pointer(off, false), false, true, Selectable::State::Normal},
        {"highlighted", Pointer(on, false), false, true, Selectable::State::Highlighted},
        {"pressed", Pointer(on, true), false, true, Selectable::State::Pressed},
        {"selected after the click", Pointer(on, false), false, true, Selectable::State::Selected},
        {"disabled", Pointer(on, false), true, false, Selectable::State::Disabled},
    };
    // The interactable flag is set before the frame runs, so the state and the tint read
    // afterwards already belong to this step.
    for (const Step& s : steps) {
        play->interactable = s.interactable;
        t.Frames(1, s.input);
        EXPECT_EQ(play->CurrentState(), s.state) << s.what;
        // The colour is asked from the button itself, so the scene may change its palette without
        // breaking the test. What is checked is that the Image beside the button really receives
        // it.
        Color want = play->StateColor(s.state);
        EXPECT_EQ(playObj->GetComponent<Image>()->tint, want) << s.what;
    }
    // The press and release within the steps must also have fired the click. Being disabled
    // afterwards does not take back what the click wrote.
    EXPECT_EQ(t.Find("Canvas/Panel/Status")->GetComponent<TextLabel>()->text, "Play clicked");
}

// A frame lasts 1/60 s here. Quit goes from disabled to normal while the game time stands still,
// so a fade driven by scaled time would not move at all and the middle value would still equal the
// disabled one.
TEST(UiButton, ColoursFadeOnRealTime) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    auto* quit = t.Find("Canvas/Panel/Quit")->GetComponent<Button>();
    // Lets the button settle on its disabled colour first. The fade measured below then starts
    // from a known tint.
    t.Frames(1);
    t.runtime().time.timeScale = 0;  // a paused game still fades its menus
    quit->interactable = true;
    quit->colors.fadeDuration = 0.1f;
    t.Frames(3);  // 0.05 s of 0.1 s
    Color mid = quit->CurrentTint();
    // Halfway, the alpha must lie strictly between the disabled colour's and 1. This catches both
    // a fade that has not begun and one that jumps straight to its end.
    EXPECT_GT(mid.a, quit->StateColor(Selectable::State::Disabled).a);
    EXPECT_LT(mid.a, 1.0f);
    // Seven frames in all make about 0.117 s, past the 0.1 s the fade takes, so the tint must now
    // equal the normal colour exactly and not just come near it.
    t.Frames(4);
    EXPECT_EQ(quit->CurrentTint(), quit->StateColor(Selectable::State::Normal));
}

// First asks FindNeighbour directly, which moves nothing, then drives the same steps through the
// Vertical axis. A dy of -1 means down. A null answer means there is nothing that way, and the
// selection has nowhere to go.
TEST(UiNavigation, AutomaticFindsTheNearestControlInTheDirectionAndNoneStays) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    auto sel = [&](const char* path) { return t.Find(path)->GetComponent<Selectable>(); };
    Selectable* play = sel("Canvas/Panel/Play");
    Selectable* music = sel("Canvas/Panel/Music");
    Selectable* volume = sel("Canvas/Panel/Volume");
    Selectable* name = sel("Canvas/Panel/Name");
    struct Case {
        Selectable* from;
        int dx, dy;
        Selectable* expected;
    } cases[] = {
        {play, 0, -1, volume},  // Quit is not interactable: skipped; the slider is straighter ahead than the toggle
        {music, 0, -1, volume}, {volume, 0, -1, name}, {name, 0, 1, volume}, {play, 0, 1, nullptr},  // nothing above
        {music, 0, 1, play},
    };
    // The cases are independent of each other, because the query neither reads nor changes the
    // current selection: the starting control is passed in.
    for (const Case& c : cases)
        EXPECT_EQ(UiSystem::FindNeighbour(t.scene(), *c.from, c.dx, c.dy), c.expected)
            << c.from->Owner().name << " " << c.dx << "," << c.dy;
    // None: the control is neither left nor reached.
    volume->navigation = Selectable::Navigation::None;
    // With the slider out of the way, the search from Play goes on to the name field below it. The
    // line after checks the other half of the rule: a control set to None does not lead anywhere
    // either.
    EXPECT_EQ(UiSystem::FindNeighbour(t.scene(), *play, 0, -1), name);
    EXPECT_EQ(UiSystem::FindNeighbour(t.scene(), *volume, 0, -1), nullptr);

    // Driven by the Vertical axis, with a repeat while held.
    volume->navigation = Selectable::Navigation::Automatic;
    Ui().SetSelected(play);
    // The axis is held at -1 through all the frames below. The first frame steps at once; after 21
    // frames (0.35 s) nothing more has happened, and by frame 41 (about 0.68 s) exactly one repeat
    // has come. A changed repeat delay or rate has to stay within these bounds, or the frame
    // counts here must change with it.
    InputFrame down;
    down.axes["Vertical"] = -1;
    t.Frames(1, down);
    EXPECT_EQ(Ui().Selected(), volume);
    t.Frames(20, down);  // 1/3 s: under the repeat delay
    EXPECT_EQ(Ui().Selected(), volume);
    t.Frames(20, down);  // past it: one more step
    EXPECT_EQ(Ui().Selected(), name);
}

// The cue is a frame drawn round the selected control for players who use keys or a pad. The steps
// form one continuous session: each starts with the selection, the mouse and the cue as the step
// before left them, so they can't be reordered or run alone.
TEST(UiNavigation, TheSelectionCueFramesTheSelectedControlOnlyWhileKeysNavigate) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    auto sel = [&](const char* path) { return t.Find(path)->GetComponent<Selectable>(); };
    Selectable* play = sel("Canvas/Panel/Play");
    Selectable* volume = sel("Canvas/Panel/Volume");
    Selectable* quit = sel("Canvas/Panel/Quit");  // not interactable
    Selectable* music = sel("Canvas/Panel/Music");
    Canvas* canvas = t.Find("Canvas")->GetComponent<Canvas>();
    InputFrame idle, down, up, moved, submit;
    down.axes["Vertical"] = -1;
    up.axes["Vertical"] = 1;
    moved.mousePosition = {5, 5};
    submit.buttons = {"Submit"};
    // before runs ahead of the frame and stands for game code acting on the interface; input is
    // what that one frame then receives.
    struct Step {
        const char* what;
        std::function<void()> before;
        InputFrame input;
        Selectable* framed;  // null: no cue
    } steps[] = {
        // A first launch shows keyboard and pad players where they are.
        {"selected by code before any key", [&] { Ui().SetSelected(play); }, idle, play},
        {"the window reports where the mouse rests: no use of it", [] {}, moved, play},
        {"an arrow moves the selection and shows the cue", [] {}, down, volume},
        {"it stays while the keys rest", [] {}, idle, volume},
        {"it follows the selection back", [] {}, up, play},
        {"the pointer moves: hidden", [] {}, moved, nullptr},
        {"the pointer rests: still hidden", [] {}, moved, nullptr},
        {"Submit is a key too", [&] { Ui().SetSelected(volume); }, submit, volume},
        // A lost selection comes back on the first shown control, framed.
        {"nothing selected", [] { Ui().ClearSelection(); }, idle, play},
        {"a control that is not interactable", [&] { Ui().SetSelected(quit); }, idle, play},
        {"a hidden control",
         [&] {
             // Play is selected while still shown and hidden right after, so the selection points
             // at a control that has vanished. The next frame must move it to Music, the first
             // control still shown.
             Ui().SetSelected(play);
             play->Owner().SetActive(false);
         },
         idle, music},
        {"a canvas that turns it off",
         [&] {
             // Play has to be switched on again before it is selected, or the step would test the
             // fallback of a hidden control a second time and not the canvas's switch.
             play->Owner().SetActive(true);
             Ui().SetSelected(play);
             canvas->selectionCue = false;
         },
         down, nullptr},
        {"turned on again", [&] { canvas->selectionCue = true; }, up, play},
    };
    // One frame per step is enough: the cue has to react within the frame that gets the input,
    // without lagging one behind.
    for (const Step& s : steps) {
        s.before();
        t.Frames(1, s.input);
        // The renderer holds an optional rectangle in window pixels. Empty means no cue is drawn,
        // which is a different result from a cue of zero size.
        const auto& cue = Rendering().SelectionCueRect();
        if (!s.framed) {
            EXPECT_FALSE(cue.has_value()) << s.what;
            continue;
        }
        // This stops the test if there is no cue, because the lines below read the rectangle
        // through the optional.
        ASSERT_TRUE(cue.has_value()) << s.what;
        EXPECT_EQ(Ui().Selected(), s.framed) << s.what;
        // A few pixels outside the control on every side.
        UiRect r = CanvasRectOf(s.framed->Owner());
        // The control's corners in window pixels. The canvas's y goes up, so the top-left corner
        // is at r.y + r.h and the bottom-right one at r.y.
        Vec2 a = At({r.x, r.y + r.h}), b = At({r.x + r.w, r.y});
        // The four distances by which the cue reaches beyond the control: left, top, right,
        // bottom. They are signed, so a cue that cuts into the control gives a negative gap and
        // fails the lower bound. The upper bound keeps it close enough to show which control it
        // belongs to.
        for (float gap : {a.x - cue->x, a.y - cue->y, cue->x + cue->w - b.x, cue->y + cue->h - b.y}) {
            EXPECT_GE(gap, 4) << s.what;
            EXPECT_LE(gap, 12) << s.what;
        }
    }
}

// A dialog over the demo panel: two buttons on the right, no dimming
// image, so only the panel rule keeps the controls behind it from answering.
nlohmann::json WithDialog(const char* name, float y, const char* defaultButton) {
    // Starts from a fresh copy of the demo scene, so the controls of the panel behind the dialog
    // are present and could wrongly answer.
    nlohmann::json scene = DemoScene();
    auto button = [](const char* label, float x) {
        return nlohmann::json{{"name", label},
                              {"components",
                               {{{"type", "RectTransform"}, {"anchoredPosition", {x, 0}}, {"sizeDelta", {200, 90}}},
                                {{"type", "Image"}},
                                {{"type", "Button"}}}}};
    };
    // The dialog starts switched off, and each test opens it when it needs to. The default answer
    // is given as a full path from the canvas, such as Canvas/Dialog/No, so it has to follow the
    // dialog's name. Yes sits left of No, at -110 and 110, which gives the Horizontal axis one
    // step to make.
    nlohmann::json dialog = {
        {"name", name},
        {"active", false},
        {"components",
         {{{"type", "RectTransform"}, {"anchoredPosition", {700, y}}, {"sizeDelta", {460, 200}}},
          {{"type", "Image"}, {"color", {0.1, 0.1, 0.2, 1}}},
          {{"type", "ModalPanel"}, {"defaultSelected", std::string("Canvas/") + name + "/" + defaultButton}}}},
        {"children", {button("Yes", -110), button("No", 110)}}};
    // The dialog goes in as the canvas's last child. Later siblings are drawn over earlier ones,
    // so it lies on top of the demo panel.
    for (auto& o : scene["objects"])
        if (o["name"] == "Canvas") o["children"].push_back(dialog);
    return scene;
}

// Follows one dialog from opening to closing. A frame runs after each change, because the panel
// takes and gives back the selection during the interface's update and not at the moment SetActive
// is called.
TEST(UiModalPanel, HoldsTheSelectionNavigationAndPointerUntilItCloses) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(WithDialog("Dialog", 300, "No")));
    auto sel = [&](const char* path) { return t.Find(path)->GetComponent<Selectable>(); };
    Selectable* play = sel("Canvas/Panel/Play");
    SceneObject* dialog = t.Find("Canvas/Dialog");
    Selectable* yes = sel("Canvas/Dialog/Yes");
    Selectable* no = sel("Canvas/Dialog/No");
    t.Frames(1);
    EXPECT_EQ(Ui().Selected(), play) << "no panel: the screen's first control";

    dialog->SetActive(true);
    t.Frames(1);
    EXPECT_EQ(Ui().Selected(), no) << "opens on its default answer";

    // The idle steps below let go of the axis between two presses. Without them the second press
    // would count as the first one still held, and a missing move would prove nothing.
    InputFrame left, right, down, idle;
    left.axes["Horizontal"] = -1;
    right.axes["Horizontal"] = 1;
    down.axes["Vertical"] = -1;
    struct Step {
        const char* what;
        InputFrame input;
        Selectable* expected;
    } steps[] = {
        {"left reaches Yes", left, yes}, {"", idle, yes}, {"down finds nothing inside: stays", down, yes}, {"", idle, yes},
        {"right: No", right, no},        {"", idle, no},  {"further right: nothing", right, no},
    };
    for (const Step& s : steps) {
        t.Frames(1, s.input);
        EXPECT_EQ(Ui().Selected(), s.expected) << s.what;
    }

    // Code or a press behind the panel cannot take the selection out of it.
    Ui().SetSelected(play);
    t.Frames(1);
    EXPECT_EQ(Ui().Selected(), no);
    // The dialog does not cover Play, so this click really lands on the button. Only the panel's
    // hold on input keeps the status line from changing and the selection from moving.
    Click(t, &play->Owner());
    EXPECT_NE(t.Find("Canvas/Panel/Status")->GetComponent<TextLabel>()->text, "Play clicked");
    EXPECT_EQ(Ui().Selected(), no);

    // A lost default answer falls back on the panel's first shown control.
    no->Owner().SetActive(false);
    t.Frames(1);
    EXPECT_EQ(Ui().Selected(), yes);

    dialog->SetActive(false);
    // Once closed, the panel must hand the selection back to Play without any key being pressed.
    t.Frames(1);
    EXPECT_EQ(Ui().Selected(), play) << "closed: the screen has its place again";
}

// Someone walking when a dialog opens must not change its answer by accident. The direction counts
// as used up until it is let go, however long it is held, and after that a new press works as
// usual.
TEST(UiModalPanel, ADirectionHeldAsItOpensMovesNothingUntilReleased) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(WithDialog("Dialog", 300, "No")));
    Selectable* yes = t.Find("Canvas/Dialog/Yes")->GetComponent<Selectable>();
    Selectable* no = t.Find("Canvas/Dialog/No")->GetComponent<Selectable>();
    InputFrame left, down, idle;
    left.axes["Horizontal"] = -1;
    down.axes["Vertical"] = -1;
    // Left is the direction that could do harm here, as it leads from No to Yes. Down has no
    // target inside the dialog and shows that the hold does not depend on there being one.
    for (const InputFrame& walk : {left, down}) {
        t.Frames(30, walk);  // walking when the panel opens
        t.Find("Canvas/Dialog")->SetActive(true);
        t.Frames(120, walk);  // two seconds: past the repeat delay
        EXPECT_EQ(Ui().Selected(), no) << "the held walk steps through nothing";
        // A single frame without the axis is enough to release it. The next frame's press is then
        // fresh and moves at once.
        t.Frames(1, idle);
        t.Frames(1, left);
        EXPECT_EQ(Ui().Selected(), yes) << "a fresh press moves";
        // Left is still held while the panel closes, then an idle frame releases it. The second
        // round thus starts with no direction left over from this one.
        t.Frames(60, left);
        t.Find("Canvas/Dialog")->SetActive(false);
        t.Frames(1, idle);
    }
}

// Being on top is decided by drawing order, not by which panel was opened last. If the order of
// opening counted, Lower would hold the selection after the first frame.
TEST(UiModalPanel, OfTwoOpenPanelsTheOneDrawnOnTopHolds) {
    nlohmann::json scene = WithDialog("Lower", 300, "No");
    nlohmann::json upper = WithDialog("Upper", -300, "Yes");
    // upper is a whole second demo scene from which just the dialog is wanted. It is the canvas's
    // last child, as WithDialog appended it, and is added behind Lower in the first scene, so
    // Upper is drawn over Lower.
    for (auto& o : upper["objects"])
        if (o["name"] == "Canvas")
            for (auto& c : scene["objects"])
                if (c["name"] == "Canvas") c["children"].push_back(o["children"].back());
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(scene));
    t.Find("Canvas/Upper")->SetActive(true);
    t.Find("Canvas/Lower")->SetActive(true);  // opened last, but drawn below
    t.Frames(1);
    EXPECT_EQ(Ui().Selected(), t.Find("Canvas/Upper/Yes")->GetComponent<Selectable>());
    // Closing the top panel passes the selection to the one below, on that panel's own default
    // answer, and not straight back to the screen.
    t.Find("Canvas/Upper")->SetActive(false);
    t.Frames(1);
    EXPECT_EQ(Ui().Selected(), t.Find("Canvas/Lower/No")->GetComponent<Selectable>());
}

// The fill shows the value as a share of the range through its right anchor: 4 in 0..10 gives 0.4,
// and 2 in 2..4 gives 0, because the minimum is taken off first.
TEST(UiSlider, ValuesAreClampedAndRoundedAndShownAsFill) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    auto* s = t.Find("Canvas/Panel/Volume")->GetComponent<Slider>();
    auto* fill = t.Find("Canvas/Panel/Volume/Fill")->GetComponent<RectTransform>();
    struct Case {
        bool whole;
        float min, max, set, expected;
    } cases[] = {
        {true, 0, 10, 3.4f, 3},      {true, 0, 10, 3.6f, 4}, {true, 0, 10, -5, 0}, {true, 0, 10, 99, 10},
        {false, 0, 1, 0.25f, 0.25f}, {false, 0, 1, 2, 1},    {false, 2, 4, 0, 2},  {false, 0, 12.5f, 20, 12.5f},
    };
    for (const Case& c : cases) {
        s->wholeNumbers = c.whole;
        // The same slider runs through all cases, so the limits pass through the previous case's
        // range. Going from 0..1 to 2..4, the minimum is 2 for a moment while the maximum is still
        // 1. The slider has to survive that; the value judged is the one set afterwards, within
        // the final limits.
        s->SetMinValue(c.min);
        s->SetMaxValue(c.max);
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->Value(), c.expected) << c.set << " in " << c.min << ".." << c.max;
        EXPECT_NEAR(fill->anchorMax.x, (c.expected - c.min) / (c.max - c.min), 1e-5f);
    }
    // A lowered maximum pulls the value in (the time displays set it at run time).
    s->SetMinValue(0);
    s->SetMaxValue(10);
    // 8 is a legal value when it is set. No SetValue follows the change of the limit, so the drop
    // to 5 has to come from SetMaxValue itself.
    s->SetValue(8);
    s->SetMaxValue(5);
    EXPECT_FLOAT_EQ(s->Value(), 5);
}

// Calls the editing operations directly, without key input, so text and caret can be checked after
// every single step. The steps build on one another.
TEST(UiInputField, EditingRules) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    auto* f = t.Find("Canvas/Panel/Name")->GetComponent<InputField>();
    f->ActivateInputField();
    // Limit: 12 characters, counted as characters (Cyrillic is two bytes each).
    f->Insert("Александр Пушкин");
    // Александр is 9 characters, the space makes 10, and two more letters fill the limit of 12.
    // Text beyond the limit is cut off and the part that fits is kept, not the whole insert
    // refused. Counted in bytes, the cut would come about halfway and might split a letter.
    EXPECT_EQ(f->Text(), "Александр Пу");
    EXPECT_EQ(f->CaretPosition(), 12);
    f->Backspace();
    EXPECT_EQ(f->Text(), "Александр П");
    f->SetCaretPosition(0);
    f->DeleteForward();
    // DeleteForward takes the character after the caret, which must stay at 0. The insert and
    // Backspace that follow come back to this same text.
    EXPECT_EQ(f->Text(), "лександр П");
    f->Insert("А");
    EXPECT_EQ(f->CaretPosition(), 1);
    f->Backspace();
    f->Backspace();  // at the start: nothing
    EXPECT_EQ(f->Text(), "лександр П");

    // Content types keep out what they do not take.
    f->contentType = InputField::ContentType::IntegerNumber;
    f->SetText("-12a3-4");
    // The minus sign is taken only at the front: the letter and the second minus are dropped and
    // the digits move together. The filter applies to text set by code too, not just to typed
    // text.
    EXPECT_EQ(f->Text(), "-1234");
    f->contentType = InputField::ContentType::Standard;
    f->SetText("tab\there");
    // Even the standard type leaves out control characters such as the tab; the letters around it
    // stay.
    EXPECT_EQ(f->Text(), "tabhere");
}

// Code that fills a field (an options screen showing the stored name)
// reports one change exactly when the text differs from what it replaced.
TEST(UiInputField, SetTextReportsAChangeAgainstTheTextItReplaced) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    auto* f = t.Find("Canvas/Panel/Name")->GetComponent<InputField>();
    std::vector<std::string> seen;
    // The listener keeps the reported texts themselves and not just their number, so the loop can
    // check both how often a change was reported and what it said.
    f->onValueChanged.AddListener([&](const UiValue& v) { seen.push_back(v.AsString()); });
    struct Case {
        const char* text;
        bool reported;
    } cases[] = {{"Ann", true}, {"Ann", false}, {"", true}, {"", false}, {"Bo", true}};
    // Each case is compared with the text the case before left in the field. The second Ann and
    // the second empty text must therefore stay silent, while going from Ann to an empty text is a
    // change.
    for (const Case& c : cases) {
        seen.clear();
        f->SetText(c.text);
        EXPECT_EQ(seen.size(), c.reported ? 1u : 0u) << '"' << c.text << '"';
        // front() may not be called on an empty vector, so the text is read only when a report
        // really came. A missing report has already failed the line above.
        if (c.reported && !seen.empty()) {
            EXPECT_EQ(seen.front(), c.text);
        }
    }
}

// Drives the field as the runtime does, through input frames: a click to focus it, then typed
// text, a composition, a paste and keys. Each frame edits what the previous one left.
TEST(UiInputField, KeysPasteCompositionAndSubmitThroughInput) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    SceneObject* obj = t.Find("Canvas/Panel/Name");
    auto* f = obj->GetComponent<InputField>();
    auto* shown = t.Find("Canvas/Panel/Name/Text")->GetComponent<TextLabel>();
    Click(t, obj);
    ASSERT_TRUE(f->IsFocused());
    EXPECT_FALSE(t.Find("Canvas/Panel/Name/Placeholder")->ActiveSelf());
    InputFrame typed;
    typed.text = "Ada";
    t.Frames(1, typed);
    InputFrame composing;
    composing.composition = "ка";
    // An unfinished composition is shown at the caret but is not yet part of the text: the label
    // reads Ada, then the composed letters, then the caret bar, while Text() is still Ada.
    t.Frames(1, composing);
    EXPECT_EQ(f->Text(), "Ada");
    EXPECT_EQ(shown->text, "Adaка|");
    InputFrame paste;
    paste.paste = " Lovelace";
    // Ada and the pasted nine characters make exactly 12, the field's limit, so nothing is cut. A
    // longer demo text or a lower limit would change every check below.
    t.Frames(1, paste);
    EXPECT_EQ(f->Text(), "Ada Lovelace");
    InputFrame keys;
    keys.keys = {"Home"};
    t.Frames(1, keys);
    EXPECT_EQ(f->CaretPosition(), 0);
    keys.keys = {"End"};
    // Moves the caret back to the end. From position 0, where Home left it, the Backspace that
    // follows would find nothing to delete.
    t.Frames(1, keys);
    keys.keys = {"Backspace"};
    keys.buttons = {"Fire2"};  // Backspace is also "go back": not while typing
    t.Frames(1, keys);
    EXPECT_EQ(f->Text(), "Ada Lovelac");
    EXPECT_FALSE(Input().GetButton("Fire2"));
    // An empty frame releases the keys and buttons, so that Return and Submit in the next frame
    // are new presses.
    t.Frames(1);
    keys.keys = {"Return"};
    keys.buttons = {"Submit"};
    t.Frames(1, keys);
    EXPECT_FALSE(f->IsFocused());
    // The Enter that ends the editing is a Submit for the game (a name panel's OK).
    EXPECT_TRUE(Input().GetButtonDown("Submit"));
    // Submitting hands the edited text on, and the demo scene shows it in the status line. It must
    // be the text after the Backspace, not the pasted one.
    EXPECT_EQ(t.Find("Canvas/Panel/Status")->GetComponent<TextLabel>()->text, "Ada Lovelac");
}

namespace {
// Builds one frame from all the channels a single key press feeds. W, for example, comes as the
// key W, as the Vertical axis at 1 and as the typed text w at once; the field must pick the text
// and keep the axis from moving the selection. The axis is left out when it is 0, so other frames
// carry no Vertical entry.
InputFrame Pressed(std::vector<std::string> keys, std::vector<std::string> buttons, float vertical = 0, std::string text = "") {
    InputFrame f;
    f.keys = std::move(keys);
    f.buttons = std::move(buttons);
    if (vertical != 0) f.axes["Vertical"] = vertical;
    f.text = std::move(text);
    return f;
}
}  // namespace

TEST(UiInputField, LettersTypeArrowsAndThePadsBackLeave) {
    // The name field sits below the volume slider. Each case starts with the
    // field selected, then plays its frames (each one frame, then one idle
    // frame).
    enum Start { SELECTED, EDITING };
    // frames holds the input to play. The last three fields describe the end of the case: which
    // object is selected, whether the field is still being edited and what it contains.
    struct Case {
        const char* what;
        Start start;
        std::vector<InputFrame> frames;
        const char* selected;  // object path
        bool editing;
        std::string text;
    } cases[] = {
        {"W typed into a selected field starts the editing, no move up",
         SELECTED,
         {Pressed({"W"}, {}, 1, "w")},
         "Canvas/Panel/Name",
         true,
         "w"},
        {"S typed while editing types, no move", EDITING, {Pressed({"S"}, {}, -1, "s")}, "Canvas/Panel/Name", true, "s"},
        {"X and J (the punch) type",
         EDITING,
         {Pressed({"X"}, {"Fire1"}, 0, "x"), Pressed({"J"}, {"Fire1"}, 0, "j")},
         "Canvas/Panel/Name",
         true,
         "xj"},
        {"the Up arrow ends the editing and moves up", EDITING, {Pressed({"Up"}, {}, 1)}, "Canvas/Panel/Volume", false, ""},
        {"the Up arrow on a selected field moves up", SELECTED, {Pressed({"Up"}, {}, 1)}, "Canvas/Panel/Volume", false, ""},
        {"the pad's B ends the editing; then the d-pad moves",
         EDITING,
         {Pressed({}, {"Fire2"}), Pressed({}, {}, 1)},
         "Canvas/Panel/Volume",
         false,
         ""},
        {"Backspace while editing deletes and stays",
         EDITING,
         {Pressed({}, {}, 0, "ab"), Pressed({"Backspace"}, {"Fire2"})},
         "Canvas/Panel/Name",
         true,
         "a"},
    };
    // Every case has its own runtime, as text, focus and held keys from one would change the
    // outcome of the next.
    for (const Case& c : cases) {
        TestRuntime t;
        ASSERT_TRUE(t.BuildScene(DemoScene()));
        auto* f = t.Find("Canvas/Panel/Name")->GetComponent<InputField>();
        Ui().SetSelected(&f->Owner());
        t.Frames(1);
        if (c.start == EDITING) {
            // Editing starts the way a keyboard player starts it, by Return on the selected field.
            // The idle frame after it releases Return and Submit, so the case's own first press
            // isn't mixed up with them.
            t.Frames(1, Pressed({"Return"}, {"Submit"}));
            t.Frames(1);
            ASSERT_TRUE(f->IsFocused()) << c.what;
        }
        // Gathered over the frames of the case, because GetButtonDown is true only in the frame of
        // the press. It is read right after that frame, before the idle one wipes it out.
        bool backHeard = false;
        for (const InputFrame& frame : c.frames) {
            t.Frames(1, frame);
            backHeard = backHeard || Input().GetButtonDown("Fire2");
            t.Frames(1);
        }
        // Stops the case if nothing is selected, as the next line looks up the owner of the
        // selected control.
        ASSERT_NE(Ui().Selected(), nullptr) << c.what;
        EXPECT_EQ(&Ui().Selected()->Owner(), t.Find(c.selected)) << c.what;
        EXPECT_EQ(f->IsFocused(), c.editing) << c.what;
        EXPECT_EQ(f->Text(), c.text) << c.what;
        // Neither B ending the editing nor Backspace is a "go back" for the screen.
        EXPECT_FALSE(backHeard) << c.what;
    }
}

// On a pad one button is both Submit and the punch. Once the interface has used it for a click,
// Fire1 stays silent through the hold and the release, so that closing a menu does not throw a
// punch. Submit itself remains readable.
TEST(UiButton, APadASubmitIsNoPunchUntilReleased) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    Ui().SetSelected(t.Find("Canvas/Panel/Play"));
    t.Frames(1);
    auto* status = t.Find("Canvas/Panel/Status")->GetComponent<TextLabel>();
    const InputFrame padA = Pressed({}, {"Fire1", "Submit"});
    t.Frames(1, padA);
    EXPECT_EQ(status->text, "Play clicked");
    EXPECT_FALSE(Input().GetButton("Fire1")) << "the click's frame";
    EXPECT_TRUE(Input().GetButtonDown("Submit")) << "a panel's own Submit reading still hears it";
    t.Frames(3, padA);
    EXPECT_FALSE(Input().GetButton("Fire1")) << "held on";
    // Letting go must be silent too: game code that acts on the release would otherwise get an end
    // without a beginning.
    t.Frames(1);
    EXPECT_FALSE(Input().GetButtonUp("Fire1")) << "released";
    // The mask is lifted by the release, not for good. A new press, here from the keyboard and
    // without Submit, reaches the game in its first frame.
    t.Frames(1, Pressed({"X"}, {"Fire1"}));
    EXPECT_TRUE(Input().GetButtonDown("Fire1")) << "pressed anew";
}

// Runs the same toggle once by mouse and once by touch and expects the same four results. Touch
// points are in window pixels, like the mouse position.
TEST(UiPointer, ATouchDoesWhatAPressDoes) {
    for (bool touch : {false, true}) {
        TestRuntime t;
        ASSERT_TRUE(t.BuildScene(DemoScene()));
        SceneObject* music = t.Find("Canvas/Panel/Music");
        auto* toggle = music->GetComponent<Toggle>();
        Vec2 p = At(CanvasRectOf(*music).Center());
        InputFrame down;
        if (touch) down.touches = {p};
        else down = Pointer(p, true);
        // A finger has no hover, so the touch run gets an empty frame where the mouse run moves
        // over the control. Both thus take three frames, and the last one, without button or
        // finger, is the release.
        t.Frames(1, touch ? InputFrame{} : Pointer(p, false));
        t.Frames(1, down);
        t.Frames(1, touch ? InputFrame{} : Pointer(p, false));
        // The toggle starts switched on in the demo scene, so a single activation turns it off.
        // Had press and release both switched it, it would be on again.
        EXPECT_FALSE(toggle->IsOn()) << (touch ? "touch" : "mouse");
        EXPECT_FALSE(t.Find("Canvas/Panel/Music/Check")->ActiveSelf());
        EXPECT_EQ(Ui().Selected(), toggle);
        EXPECT_EQ(t.Find("Canvas/Panel/Status")->GetComponent<TextLabel>()->text, "false");
    }
}

// The renderer counts how often it turns a text into pixels. The counter only grows, so each check
// compares it with an earlier reading; the absolute number depends on how many texts the demo
// scene shows.
TEST(UiText, RasterisedOncePerChange) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    Renderer& r = *t.runtime().renderer;
    t.Frames(1);
    uint64_t first = r.TextRasterisations();
    EXPECT_GT(first, 0u);
    t.Frames(30);
    EXPECT_EQ(r.TextRasterisations(), first);
    auto* status = t.Find("Canvas/Panel/Status")->GetComponent<TextLabel>();
    status->SetText("Changed");
    t.Frames(10);
    // One changed label costs exactly one more, though ten frames were drawn: the other texts keep
    // their pictures, and the new one is kept as well.
    EXPECT_EQ(r.TextRasterisations(), first + 1);
    // A window of another shape lays text out at another size: each label once more.
    static_cast<NullRenderer&>(r).Resize(1920, 1080);
    t.Frames(5);
    uint64_t resized = r.TextRasterisations();
    EXPECT_GT(resized, first + 1);
    t.Frames(5);
    // After the resize the count must settle again. Had the cache kept missing at the new size, it
    // would have risen with every frame.
    EXPECT_EQ(r.TextRasterisations(), resized);
}

// A scene with a wrong binding must fail to load, with a message that names the mistake, so it
// isn't discovered only when someone presses the button.
TEST(UiEvents, BadBindingsAreReportedWhenTheSceneLoads) {
    struct Case {
        nlohmann::json binding;
        const char* expected;
    } cases[] = {
        {{{"target", "Nowhere"}, {"call", "SetText"}}, "no object \"Nowhere\""},
        {{{"target", "Label"}, {"call", "Fly"}}, "offers \"Fly\""},
        {{{"target", "Label"}}, "expected {\"target\": PATH, \"call\": NAME}"},
        {{{"target", "Label"}, {"call", "SetText"}, {"extra", 1}}, "unknown property \"extra\""},
        {{{"target", "Label"}, {"call", "SetText"}, {"arg", {1, 2}}}, "\"arg\" must be a flag, a number or a text"},
    };
    for (const Case& c : cases) {
        TestRuntime t;
        // The target named Label exists and has a TextLabel, so in each case the binding's own
        // mistake is the one thing that can stop the load.
        bool ok = t.BuildScene({{"objects",
                                 {{{"name", "Label"}, {"components", {{{"type", "TextLabel"}}}}},
                                  {{"name", "B"}, {"components", {{{"type", "Button"}, {"onClick", {c.binding}}}}}}}}});
        EXPECT_FALSE(ok) << c.expected;
        bool found = false;
        // Loading may log more than one line, so all of them are searched for the expected part of
        // the message.
        for (auto& line : Log::Lines()) found = found || line.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.expected;
    }
}

// Runs the game's own loop from a script, records it, and plays the recording back. The script
// presses Play with mb=0 and the name field with tp, each followed by a line without it as the
// release, then types with %20 for the space and ends with Return. Both runs must give one click
// and the same status text.
TEST(UiScript, AHeadlessInputScriptClicksAButtonAndTypesTextAndItsReplayDoesTheSame) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    fs::path dir = fs::temp_directory_path() / ("blockfall-ui-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    fs::copy_file(std::string(BLOCKFALL_DATA_DIR) + "/../tests/data/ui_demo.json", dir / "scenes" / "ui_demo.json",
                  fs::copy_options::overwrite_existing);
    // The temporary directory takes the place of the whole data directory, so the input and layer
    // tables have to be copied in beside the scene.
    for (const char* table : {"input.json", "layers.json"})
        fs::copy_file(std::string(BLOCKFALL_DATA_DIR) + "/" + table, dir / table, fs::copy_options::overwrite_existing);
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "UI Demo", "file": "scenes/ui_demo.json"}]})";
    // In a 1920x1080 window: Play's centre is at y 350, the name field's at y 800.
    std::ofstream(dir / "click.script") << "0.1 p=960,540\n"
                                           "0.1 p=960,360\n"
                                           "0.1 p=960,360 mb=0\n"
                                           "0.1 p=960,360\n"
                                           "0.1 p=960,800 tp=960,800\n"
                                           "0.1 p=960,800\n"
                                           "0.1 p=960,800 t=Ada%20L\n"
                                           "0.1 p=960,800 k=Return\n";
    // The first run writes this file and the second reads it, so the order of the two calls below
    // matters.
    std::string replay = (dir / "click.replay").string();
    // One click on Play, and the name typed and submitted into the status line.
    auto expectClickAndName = [&](RuntimeOptions o) {
        // The options come in by value: the data directory set here does not reach the caller's
        // copy. Note that an ASSERT in this lambda leaves the lambda alone, and the test goes on
        // after the call.
        o.dataDir = dir.string();
        TestRuntime t(o);
        ASSERT_TRUE(t.runtime().Start());
        int clicks = 0;
        // The listener can be added only after Start, which loads the scene and creates the
        // button, and has to be there before Run plays the input.
        t.Find("Canvas/Panel/Play")->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
        // Run returns by itself once the input has been played to its end; 0 is its result for an
        // orderly finish.
        EXPECT_EQ(t.runtime().Run(), 0);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(t.Find("Canvas/Panel/Status")->GetComponent<TextLabel>()->text, "Ada L");
    };
    RuntimeOptions scripted;
    scripted.inputScriptPath = (dir / "click.script").string();
    scripted.recordPath = replay;
    // The script's pointer positions are window pixels for this size. In a smaller window they
    // would land beside the controls.
    scripted.window.width = 1920;
    scripted.window.height = 1080;
    expectClickAndName(scripted);
    // Played back in the default headless window, the recorded size still applies.
    RuntimeOptions o;
    // expectClickAndName sets the directory on its own copy only, so it is set here as well for
    // the broken replay, which starts a runtime from these same options.
    o.dataDir = dir.string();
    o.replayPath = replay;
    expectClickAndName(o);

    // A broken size line stops the replay with its file and line.
    std::string text;
    ASSERT_TRUE(ReadTextFile(replay, text));
    // The recording must contain the window size as a line of its own. The search includes the
    // newlines on both sides, so it can't match part of another line.
    ASSERT_NE(text.find("\nwindow 1920 1080\n"), std::string::npos);
    const size_t windowAt = text.find("\nwindow 1920 1080\n");
    // Counts the newlines up to and including the one before the window line and adds 1. With a
    // single line ahead of it the count is 1, so the window line is number 2.
    const std::string windowLine = std::to_string(std::count(text.begin(), text.begin() + windowAt + 1, '\n') + 1);
    // 18 is the length of the text searched for, newlines included. The replacement brings both
    // newlines back, so the line keeps its number and only its sizes are wrong.
    text.replace(windowAt, 18, "\nwindow 0 720\n");
    std::ofstream(replay, std::ios::trunc) << text;
    TestRuntime bad(o);
    // The size is checked while starting, before any recorded input is played.
    EXPECT_FALSE(bad.runtime().Start());
    bool named = false;
    for (auto& line : Log::Lines())
        named = named || (line.find("click.replay:" + windowLine + ":1: expected \"window WIDTH HEIGHT\"") != std::string::npos);
    EXPECT_TRUE(named);
    fs::remove_all(dir);
}

// A toggle's event passes its value on to whatever is bound to it: SetText receives it as the text
// true or false, SetActive as a flag. A binding with its own arg, like the button's, passes that
// instead.
TEST(UiEvents, BindingsCallComponentAndObjectOperationsWithTheirValues) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(
        {{"objects",
          {{{"name", "Label"}, {"components", {{{"type", "TextLabel"}}}}},
           {{"name", "Panel"}},
           {{"name", "T"},
            {"components",
             {{{"type", "Toggle"},
               {"onValueChanged", {{{"target", "Label"}, {"call", "SetText"}}, {{"target", "Panel"}, {"call", "SetActive"}}}}}}}},
           {{"name", "B"},
            {"components",
             {{{"type", "Button"}, {"onClick", {{{"target", "Label"}, {"call", "SetText"}, {"arg", "fixed"}}}}}}}}}}}));
    auto* label = t.Find("Label")->GetComponent<TextLabel>();
    t.Find("T")->GetComponent<Toggle>()->SetIsOn(true);
    EXPECT_EQ(label->text, "true");
    EXPECT_TRUE(t.Find("Panel")->ActiveSelf());
    t.Find("T")->GetComponent<Toggle>()->SetIsOn(false);
    EXPECT_EQ(label->text, "false");
    EXPECT_FALSE(t.Find("Panel")->ActiveSelf());
    t.Find("B")->GetComponent<Button>()->Press();
    EXPECT_EQ(label->text, "fixed");
    // Gone targets are skipped, not followed.
    t.scene().DestroyImmediate(t.Find("Label"));
    // There is nothing left to compare here; the press simply has to return without following the
    // destroyed label. The label pointer from above must not be used after this point.
    t.Find("B")->GetComponent<Button>()->Press();
}

// Two tweens of half a second start during a pause: the position on game time, the alpha on real
// time. One second is longer than either, so each has either finished or not moved at all.
TEST(UiTweens, AnchoredPositionAndAlphaTweenOnScaledOrRealTime) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(DemoScene()));
    auto* rect = t.Find("Canvas/Panel/Play")->GetComponent<RectTransform>();
    auto* image = t.Find("Canvas/Panel/Play")->GetComponent<Image>();
    t.runtime().time.timeScale = 0;
    TweenAnchorPosX(*rect, 500, 0.5f);
    TweenAlpha(*image, 0, 0.5f).SetUnscaled();
    t.Seconds(1);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0);  // scaled time stands still in a pause
    EXPECT_FLOAT_EQ(image->color.a, 0);
    t.runtime().time.timeScale = 1;
    // The paused tween was not lost: it runs its full course once game time moves again.
    t.Seconds(1);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 500);
    // The button's rectangle is centred on 960 before the move, so 500 to the right puts it at
    // 1460. Layout has to read the tweened position, not a remembered one.
    EXPECT_FLOAT_EQ(CanvasRectOf(rect->Owner()).Center().x, 1460);
}

// The visible part is given in shares of the image, from 0 to 1, with y going up. A quarter filled
// from the right leaves 1 - 0.25 = 0.75 to 1; half from the top leaves 0.5 to 1. An amount of 3
// counts as 1 and shows the whole image.
TEST(UiImage, FilledImagesShowTheirShareFromTheirOrigin) {
    struct Case {
        Image::FillMethod method;
        Image::FillOrigin origin;
        float amount;
        float x0, y0, x1, y1;
    } cases[] = {
        {Image::FillMethod::Horizontal, Image::FillOrigin::Left, 0.25f, 0, 0, 0.25f, 1},
        {Image::FillMethod::Horizontal, Image::FillOrigin::Right, 0.25f, 0.75f, 0, 1, 1},
        {Image::FillMethod::Vertical, Image::FillOrigin::Bottom, 0.5f, 0, 0, 1, 0.5f},
        {Image::FillMethod::Vertical, Image::FillOrigin::Top, 0.5f, 0, 0.5f, 1, 1},
        {Image::FillMethod::Horizontal, Image::FillOrigin::Left, 3, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // The image stands alone, without scene or owner, so VisiblePart can depend on nothing but
        // its own fill settings.
        Image img;
        img.imageType = Image::Type::Filled;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.amount;
        auto p = img.VisiblePart();
        EXPECT_FLOAT_EQ(p.x0, c.x0);
        EXPECT_FLOAT_EQ(p.y0, c.y0);
        EXPECT_FLOAT_EQ(p.x1, c.x1);
        EXPECT_FLOAT_EQ(p.y1, c.y1);
    }
}

// Both buttons fill the whole screen, so the centre hits either of them and the sort order alone
// decides which one answers.
TEST(UiCanvas, SortOrderDecidesWhatIsOnTopAndHiddenCanvasesTakeNothing) {
    auto canvas = [](const char* name, int order) {
        return nlohmann::json{
            {"name", name},
            {"components", {{{"type", "Canvas"}, {"sortOrder", order}}}},
            {"children",
             {{{"name", "B"},
               {"components",
                {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                 {{"type", "Image"}},
                 {{"type", "Button"}}}}}}}};
    };
    TestRuntime t;
    // Listed first but sorted last: "Top" draws over "Low".
    ASSERT_TRUE(t.BuildScene({{"objects", {canvas("Top", 5), canvas("Low", 0)}}}));
    auto* top = t.Find("Top/B")->GetComponent<Button>();
    auto* low = t.Find("Low/B")->GetComponent<Button>();
    Vec2 centre{960, 540};
    EXPECT_EQ(UiSystem::HitTest(t.scene(), centre), top);
    // The list runs from back to front: what is drawn last lies on top. The hit test has to agree
    // with it, so that the control a player sees is the one that reacts.
    auto list = UiSystem::DrawList(t.scene());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back().graphic, t.Find("Top/B")->GetComponent<Image>());
    // The order is changed with no frame in between, so the next hit test must already use the new
    // value.
    t.Find("Top")->GetComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(UiSystem::HitTest(t.scene(), centre), low);
    // The higher order is restored before the canvas is hidden. Low then answers because Top is
    // switched off and not because it is sorted lower.
    t.Find("Top")->GetComponent<Canvas>()->sortOrder = 5;
    t.Find("Top")->SetActive(false);
    EXPECT_EQ(UiSystem::HitTest(t.scene(), centre), low);
    // Outside the reference screen nothing is hit.
    EXPECT_EQ(UiSystem::HitTest(t.scene(), {-10, 540}), nullptr);
}

// The draw list is remembered between calls: every kind of change made
// between two frames must still show in the next list, in place and order.
TEST(UiCanvas, TheDrawListFollowsEveryChangeBetweenCalls) {
    // Builds an image of fixed size with optional children. Each object in the expected lists has
    // such a visible graphic, and its name stands for it there.
    auto box = [](const char* name, nlohmann::json children = nlohmann::json::array()) {
        return nlohmann::json{{"name", name},
                              {"components", {{{"type", "RectTransform"}, {"sizeDelta", {200, 100}}}, {{"type", "Image"}}}},
                              {"children", children}};
    };
    auto canvas = [](const char* name, int order, nlohmann::json children) {
        return nlohmann::json{
            {"name", name}, {"components", {{{"type", "Canvas"}, {"sortOrder", order}}}}, {"children", children}};
    };
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(
        {{"objects", nlohmann::json::array(
                         {canvas("Low", 0, nlohmann::json::array({box("A", nlohmann::json::array({box("A1")})), box("B")})),
                          canvas("High", 1, nlohmann::json::array({box("C")}))})}}));
    auto image = [&](const char* path) { return t.Find(path)->GetComponent<Image>(); };
    // Writes the draw list as names from back to front, and on the way compares every entry's
    // rectangle with a fresh layout. The comparison is exact, without tolerance: a remembered
    // rectangle that is even slightly out of date fails.
    auto names = [&] {
        std::string out;
        for (const UiDrawItem& item : UiSystem::DrawList(t.scene())) {
            out += (out.empty() ? "" : " ") + item.graphic->Owner().name;
            // The rectangle drawn (and hit) is exactly the one layout gives the game.
            EXPECT_TRUE(item.rect == CanvasRectOf(item.graphic->Owner())) << item.graphic->Owner().name;
        }
        return out;
    };
    // The changes add up: each step works on the scene the previous ones left, and drawn is the
    // full list expected then. Moving A1 to High, for instance, puts it behind C as the last child
    // there, which turns A A1 B C into A B C A1.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* drawn;
    } steps[] = {
        {"as built", [] {}, "A A1 B C"},
        {"a parent switched off takes its children", [&] { t.Find("Low/A")->SetActive(false); }, "B C"},
        {"and back", [&] { t.Find("Low/A")->SetActive(true); }, "A A1 B C"},
        {"a disabled graphic", [&] { image("Low/B")->SetEnabled(false); }, "A A1 C"},
        {"enabled again", [&] { image("Low/B")->SetEnabled(true); }, "A A1 B C"},
        {"moved to another canvas, active on both sides", [&] { t.Find("Low/A/A1")->SetParent(t.Find("High"), false); },
         "A B C A1"},
        {"a graphic added", [&] { t.Find("Low/B")->AddComponent<TextLabel>().SetText("b"); }, "A B B C A1"},
        {"an object added", [&] { t.scene().CreateObject("D", t.Find("High")).AddComponent<Image>(); }, "A B B C A1 D"},
        {"destroyed", [&] { t.scene().DestroyImmediate(t.Find("Low/B")); }, "A C A1 D"},
        {"the sort order turned", [&] { t.Find("High")->GetComponent<Canvas>()->sortOrder = -1; }, "C A1 D A"},
        {"moved and scaled in place",
         [&] {
             // Neither the order nor the names change in this step, so the rectangle check inside
             // names() is what would notice an outdated list. The same goes for the last two
             // steps.
             t.Find("High/C")->GetComponent<RectTransform>()->anchoredPosition = {300, -40};
             t.Find("High/C")->SetLocalScale({2, 0.5f, 1});
         },
         "C A1 D A"},
        {"back under its old parent", [&] { t.Find("High/A1")->SetParent(t.Find("Low/A"), false); }, "C D A A1"},
        {"a parent moved, resized and scaled: its child follows",
         [&] {
             // Only the parent is touched. A1 has its own unchanged rectangle settings, yet its
             // place and size on the canvas depend on all four of these.
             auto* rect = t.Find("Low/A")->GetComponent<RectTransform>();
             rect->anchoredPosition = {-250, 120};
             rect->sizeDelta = {400, 60};
             rect->pivot = {0, 1};
             t.Find("Low/A")->SetLocalScale({0.5f, 3, 1});
         },
         "C D A A1"},
        {"the child's anchors stretched",
         [&] {
             // A1 changes from a fixed size at a point to one that depends on its parent: the full
             // width and the lower half of A's height, with its sizeDelta added.
             auto* rect = t.Find("Low/A/A1")->GetComponent<RectTransform>();
             rect->anchorMin = {0, 0};
             rect->anchorMax = {1, 0.5f};
         },
         "C D A A1"},
    };
    for (const Step& s : steps) {
        s.change();
        // The list is read twice: directly after the change, when nothing but the change itself
        // can have renewed it, and again after a frame, in which the interface and the renderer
        // have run.
        EXPECT_EQ(names(), s.drawn) << s.what;
        t.Frames(1);
        EXPECT_EQ(names(), s.drawn) << s.what << ", a frame later";
    }
}

// A message is an id whose braces are filled from a child object of the same name. The test counts
// rasterisations to show that a label is drawn anew when its final text changes and not when it is
// merely worked out again.
TEST(UiText, MessagesRasteriseAgainOnlyWhenTheLanguageOrATokenChanges) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(
        {{"objects",
          {{{"name", "Canvas"},
            {"components", {{{"type", "Canvas"}}}},
            {"children",
             {{{"name", "Label"},
               {"components",
                {{{"type", "RectTransform"}, {"sizeDelta", {800, 100}}},
                 {{"type", "TextLabel"}, {"message", "test.best {LOCALBESTTIME}s"}}}},
               {"children", {{{"name", "LOCALBESTTIME"}, {"components", {{{"type", "LocalizationToken"}, {"value", "12.5"}}}}}}}},
              {{"name", "Prompt"},
               {"components",
                {{{"type", "RectTransform"}, {"sizeDelta", {800, 100}}},
                 {{"type", "TextLabel"}, {"message", "menu.start.new"}}}}}}}}}}}));
    Renderer& r = *t.runtime().renderer;
    auto* label = t.Find("Canvas/Label")->GetComponent<TextLabel>();
    t.Frames(1);
    uint64_t first = r.TextRasterisations();
    // Checks that the value of the token has replaced the braces before any counting starts.
    EXPECT_NE(label->DisplayText().find("12.5s"), std::string::npos) << label->DisplayText();
    t.Frames(10);
    EXPECT_EQ(r.TextRasterisations(), first);
    t.Find("Canvas/Label/LOCALBESTTIME")->GetComponent<LocalizationToken>()->SetValue("9.75");
    t.Frames(10);
    EXPECT_EQ(r.TextRasterisations(), first + 1);
    EXPECT_NE(label->DisplayText().find("9.75s"), std::string::npos) << label->DisplayText();
    // The same value again changes nothing.
    t.Find("Canvas/Label/LOCALBESTTIME")->GetComponent<LocalizationToken>()->SetValue("9.75");
    t.Frames(10);
    EXPECT_EQ(r.TextRasterisations(), first + 1);
    std::string before = Localization::Instance().CurrentLanguage();
    auto* prompt = t.Find("Canvas/Prompt")->GetComponent<TextLabel>();
    std::string shown = prompt->DisplayText();
    // Picks a language other than the current one, whichever that is, so the switch is a real
    // change.
    ASSERT_TRUE(Localization::Instance().SetCurrentLanguage(before == "German" ? "French" : "German"));
    t.Frames(10);
    // The prompt reads anew, once; an id without a text reads the same in
    // every language: translated again, not rasterised again.
    EXPECT_NE(prompt->DisplayText(), shown);
    // Two since the start: one for the token's new value and one for the prompt in the new
    // language. The label was translated again as well but came out the same.
    EXPECT_EQ(r.TextRasterisations(), first + 2);
    // Localization is one shared instance, so the language is put back for the tests that follow
    // in this process.
    Localization::Instance().SetCurrentLanguage(before);
    t.Frames(1);
    // A token object replaced by another that changed as often: the new one's value shows.
    const uint64_t oldRevision = t.Find("Canvas/Label/LOCALBESTTIME")->GetComponent<LocalizationToken>()->Revision();
    t.scene().DestroyImmediate(t.Find("Canvas/Label/LOCALBESTTIME"));
    SceneObject& fresh = t.scene().CreateObject("LOCALBESTTIME", t.Find("Canvas/Label"));
    // The new token is changed until its count is one short of the old one's, and the last
    // SetValue makes them equal. If the old count is 3, the loop stops at 2 and the value 7.5
    // brings it to 3. A label that compared only the counts would go on showing 9.75.
    auto& token = fresh.AddComponent<LocalizationToken>();
    while (token.Revision() + 1 < oldRevision) token.SetValue("v" + std::to_string(token.Revision()));
    token.SetValue("7.5");
    // Makes sure the two counts really are equal. Without that the last check would pass even for
    // a label that looks at nothing but the count.
    ASSERT_EQ(token.Revision(), oldRevision);
    t.Frames(1);
    EXPECT_NE(label->DisplayText().find("7.5s"), std::string::npos) << label->DisplayText();
}
