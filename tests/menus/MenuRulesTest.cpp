// The menus' rules on the shipped start screen: locks and best times per
// "MaxLevel" and downloaded table, paging limits, the OK rules of the name
// fields, the language flags' sizes, continue's level and the mail link.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/interface/Button.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/InputField.h"
#include "engine/interface/Localization.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/Toggle.h"
#include "engine/interface/UiSystem.h"
#include "levels/SceneLoader.h"
#include "menus/BuiltLevels.h"
#include "menus/ControllerMappingImage.h"
#include "menus/InfoCanvas.h"
#include "menus/OnScreenKeyboard.h"
#include "menus/OptionsController.h"
#include "menus/PanelHolder.h"
#include "menus/SceneButton.h"
#include "menus/StartScreenController.h"
#include "records/LoadFullSQRTable.h"
#include "records/PanelEnterName.h"
#include "records/PlayerPrefsController.h"
#include "support/TestRuntime.h"

namespace {

// Replaces the static table that the level buttons read. An empty reply stops after the clearing,
// so the table has no rows and nothing is parsed. The clears leave out verifiedLevels, so a test
// that fills that one has to empty it itself.
void SetTable(const std::string& reply) {
    LoadFullSQRTable::ClearStrings();
    LoadFullSQRTable::levels.clear();
    LoadFullSQRTable::names.clear();
    LoadFullSQRTable::times.clear();
    LoadFullSQRTable::maxStoredLevels = 0;
    if (!reply.empty()) LoadFullSQRTable::OperatePHPString(reply);
}

// The start screen as shipped, with the preferences given.
class StartScreen : public ::testing::Test {
protected:
    // The build list comes first because Open loads the start screen by name and the tests compare
    // build indices. The table and the language are static state that outlives a test, so both are
    // set here as well as in TearDown.
    void SetUp() override {
        ASSERT_TRUE(test.LoadBuildList());
        SetTable("");
        engine::Localization::Instance().SetCurrentLanguage("English");
    }
    void TearDown() override {
        SetTable("");
        engine::Localization::Instance().SetCurrentLanguage("English");
    }
    // Kept out of SetUp so that a test can store preferences and fill the table before the screen
    // starts and reads them. The controller is looked up only after two frames, once the loaded
    // scene is the active one. A test that makes the scene load again has to fetch the pointer
    // again.
    void Open() {
        engine::Scenes().LoadScene(std::string(SceneLoader::MAINMENUNAME));
        test.Frames(2);
        controller = test.scene().FindObjectOfType<StartScreenController>();
        ASSERT_NE(controller, nullptr);
    }
    // Gives null both when the path finds no object and when the object lacks the component, so
    // one ASSERT_NE at the caller covers both.
    template <class T>
    T* On(const std::string& path) {
        engine::SceneObject* o = test.Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Ten levels share a page and the integer division picks it: level 10 gives 9 / 10 + 1 = page
    // 1, level 11 gives 10 / 10 + 1 = page 2, and level 50 lands on page 5.
    static std::string LevelButtonPath(int level) {
        return "Level Canvas/Strip/Page " + std::to_string((level - 1) / 10 + 1) + "/Level " + std::to_string(level);
    }
    engine::SceneObject* LevelButton(int level) { return test.Find(LevelButtonPath(level)); }
    // Holds the key for one frame and adds no release frame, unlike Move. Before the same key is
    // pressed again, the caller has to run a frame without input.
    void Press(const char* key) {
        engine::InputFrame f;
        f.keys = {key};
        test.Frames(1, f);
    }
    // An arrow pressed for a frame and let go.
    void Move(int dx, int dy) {
        engine::InputFrame f;
        // An axis with no movement is left out of the frame entirely. Positive values mean right
        // and up, so Move(0, -1) goes one step down.
        if (dx) f.axes["Horizontal"] = static_cast<float>(dx);
        if (dy) f.axes["Vertical"] = static_cast<float>(dy);
        test.Frames(1, f);
        test.Frames(1);
    }
    // With nothing selected this is an empty string, so a comparison with an expected name fails
    // with a readable message instead of following a null pointer.
    std::string Selected() {
        auto* s = engine::Ui().Selected();
        return s ? s->Owner().name : "";
    }

    TestRuntime test;
    // Points into the loaded scene and is null until Open has run; the scene owns the object.
    StartScreenController* controller = nullptr;
};

// Nothing is stored before Open, so what the preferences hold afterwards was written by the screen
// itself. StartGame must then show the name panel and stay in the menu scene, since there is no
// player name yet.
TEST_F(StartScreen, AFreshInstallGreysContinueAndLevelsStoresTheDefaultsAndAsksTheName) {
    Open();
    for (const char* path : {"Start Canvas/Continue", "Start Canvas/Levels"}) {
        SCOPED_TRACE(path);
        auto* button = On<engine::Button>(path);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->IsInteractable());
        EXPECT_EQ(test.Find(std::string(path) + "/Label")->GetComponent<engine::TextLabel>()->color.r, 0.5f);
    }
    EXPECT_TRUE(On<engine::Button>("Start Canvas/New Game")->IsInteractable());
    EXPECT_EQ(engine::Prefs().GetInt("MusicToggle"), 1);
    EXPECT_EQ(engine::Prefs().GetInt("SFXToggle"), 1);
    EXPECT_EQ(engine::Prefs().GetInt("HighlightToggle"), 0);
    // A value of 0 alone would not prove that the default was written, so the key's presence is
    // checked as well.
    EXPECT_TRUE(engine::Prefs().HasKey("HighlightToggle"));

    controller->StartGame();
    test.Frames(1);
    EXPECT_TRUE(test.Find("Overlay Canvas/Name Entry/Panel")->ActiveInHierarchy());
    EXPECT_EQ(engine::Scenes().Active().BuildIndex(), engine::Scenes().IndexOf(SceneLoader::MAINMENUNAME));
}

// The name goes in through the preferences setter, past the panel's own check. A stored name
// therefore exists, yet StartGame has to judge its content and not just its presence.
TEST_F(StartScreen, ANewGameAsksAgainForAStoredNameTheServerWouldRefuse) {
    PlayerPrefsController::SetPlayerName("\xE2\x80\x8B");  // stored before names needed a visible character
    Open();
    controller->StartGame();
    test.Frames(1);
    EXPECT_TRUE(test.Find("Overlay Canvas/Name Entry/Panel")->ActiveInHierarchy());
    EXPECT_EQ(engine::Scenes().Active().BuildIndex(), engine::Scenes().IndexOf(SceneLoader::MAINMENUNAME));
}

// A level is locked when it lies above MaxLevel + 1 or above the last built level, and its best
// time shows only up to MaxLevel. With MaxLevel 12, level 12 shows times, 13 is open without them
// and 14 is locked. A missing MaxLevel opens level 1 alone.
TEST_F(StartScreen, LocksAndBestTimesFollowMaxLevelAndTheTable) {
    struct Case {
        int maxLevel;  // -1: not stored
        int level;
        bool locked;
        bool timesShown;
        const char* name;
        const char* time;
        // Defaults to false, so only the case that expects the mark has to mention it.
        bool verifiedMark = false;
    };
    // The table gives two kinds of blank. Level 3 has a row with empty fields and shows empty
    // texts, while level 12 has no row and shows "-". Times lose their trailing zeros: 7.499
    // rounds to 7.50 and reads "7.5s", and 10 reads "10s". Where timesShown is false, the name and
    // time entries are never compared.
    std::vector<Case> cases = {
        {-1, 1, false, false, "", ""},   // fresh install: level 1 only, no times
        {-1, 2, true, false, "", ""},    // a verified record, but locked: no mark
        {12, 12, false, true, "-", ""},  // beyond the table's rows
        {12, 13, false, false, "", ""},  // playable, not completed
        {12, 14, true, false, "", ""},
        {3, 1, false, true, "Ada", "7.5s"},                // 7.499 rounds to two decimals
        {3, 2, false, true, "Grace Hopper", "10s", true},  // the server replayed its run
        {3, 3, false, true, "", ""},                       // a level without a record
        {50, 16, false, true, "-", ""},                    // unlock-all: every built level
        {50, menus::LastBuiltLevel(), false, true, "-", ""},
    };
    // While the build list holds fewer levels than the selection has buttons.
    if (menus::LastBuiltLevel() < 50) cases.push_back({50, menus::LastBuiltLevel() + 1, true, false, "", ""});
    for (const Case& c : cases) {
        SCOPED_TRACE("MaxLevel " + std::to_string(c.maxLevel) + ", level " + std::to_string(c.level));
        // One runtime serves all the cases, so the previous case's MaxLevel has to go; otherwise
        // the -1 cases would find a stored value.
        engine::Prefs().DeleteAll();
        if (c.maxLevel >= 0) PlayerPrefsController::SetMaxLevel(c.maxLevel);
        // Rows end with a semicolon and hold level, name and time separated by hyphens. The table
        // has to be filled before Open, because the buttons take their texts from it.
        SetTable("1-Ada-7.499;2-Grace Hopper-10;3--;");
        LoadFullSQRTable::verifiedLevels = {2};
        Open();
        controller->ShowSceneCanvas();
        test.Frames(2);
        engine::SceneObject* button = LevelButton(c.level);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetComponent<engine::Button>()->IsInteractable(), !c.locked);
        EXPECT_EQ(button->GetComponent<SceneButton>()->assignedLevel, c.level);
        EXPECT_EQ(test.Find(LevelButtonPath(c.level) + "/Lock")->GetComponent<engine::Image>()->Enabled(), c.locked);
        auto* number = test.Find(LevelButtonPath(c.level) + "/Number")->GetComponent<engine::TextLabel>();
        EXPECT_EQ(number->text, std::to_string(c.level));
        // A locked button keeps its number as text and hides it through zero alpha, which is why
        // the text is compared for locked levels too.
        EXPECT_EQ(number->color.a, c.locked ? 0.0f : 1.0f);
        engine::SceneObject* best = test.Find(LevelButtonPath(c.level) + "/Best");
        EXPECT_EQ(best->ActiveSelf(), c.timesShown);
        if (c.timesShown) {
            EXPECT_EQ(test.Find(LevelButtonPath(c.level) + "/Best/Name")->GetComponent<engine::TextLabel>()->text, c.name);
            EXPECT_EQ(test.Find(LevelButtonPath(c.level) + "/Best/Time")->GetComponent<engine::TextLabel>()->text, c.time);
        }
        EXPECT_EQ(test.Find(LevelButtonPath(c.level) + "/Verified")->ActiveSelf(), c.verifiedMark);
    }
    // This list is static and TearDown does not empty it, so level 2 would stay marked as verified
    // for the tests that follow.
    LoadFullSQRTable::verifiedLevels.clear();
}

// The current page has to stay between 1 and 5, with the arrow button at either end switched off.
// The key presses test the limits separately, because a key reaches the holder without going
// through those buttons.
TEST_F(StartScreen, PagesStayWithinTheFiveAndASecondSlideInsideTheTweenIsRefused) {
    PlayerPrefsController::SetMaxLevel(4);
    Open();
    controller->ShowSceneCanvas();
    test.Frames(2);
    auto* holder = On<PanelHolder>("Level Canvas/Strip");
    auto* left = On<engine::Button>("Level Canvas/Left");
    auto* right = On<engine::Button>("Level Canvas/Right");
    ASSERT_TRUE(holder && left && right);
    EXPECT_EQ(holder->currentPanel, 1);
    EXPECT_FALSE(left->IsInteractable());
    Press("Left");  // nothing to the left of page 1
    EXPECT_EQ(holder->currentPanel, 1);

    Press("Right");
    test.Frames(3);
    // The first press has already moved the page number to 2 while the strip is still sliding. If
    // this press counted, the page would be 3 and the loop below would be one page off.
    Press("Right");  // 0.07 s later: refused
    EXPECT_EQ(holder->currentPanel, 2);
    // Frames without input: the keys are let go between presses.
    test.Frames(21);
    // The 21 idle frames in each round release the key and outlast the time in which a new slide
    // is refused, so each press here counts as exactly one page.
    for (int page = 3; page <= 5; ++page) {
        Press("Right");
        test.Frames(21);
        EXPECT_EQ(holder->currentPanel, page);
    }
    EXPECT_FALSE(right->IsInteractable());
    EXPECT_TRUE(left->IsInteractable());
    Press("Right");  // no sixth page
    test.Frames(21);
    EXPECT_EQ(holder->currentPanel, 5);
    // Each page slid by exactly one page distance from page 1's place.
    test.Frames(30);
    // Page 5 is four steps from page 1, hence 4 * panelDistanceX to the left of the start
    // position. A slide begun from a half-finished one would add up to a different place.
    EXPECT_NEAR(test.Find("Level Canvas/Strip")->GetComponent<engine::RectTransform>()->anchoredPosition.x,
                holder->startPosX - 4 * holder->panelDistanceX, 0.5f);

    // Reopening starts on page 1 again.
    controller->ShowStartCanvas();
    controller->ShowSceneCanvas();
    test.Frames(2);
    EXPECT_EQ(holder->currentPanel, 1);
    EXPECT_FALSE(left->IsInteractable());
    EXPECT_TRUE(right->IsInteractable());
}

// With MaxLevel 4 the highest open level is 5, so level 3 can be pressed and level 6 cannot. The
// second press comes while the first load is pending and must neither replace nor cancel it.
TEST_F(StartScreen, ThePressedLevelLoadsHalfASecondLater) {
    PlayerPrefsController::SetMaxLevel(4);
    Open();
    controller->ShowSceneCanvas();
    test.Frames(2);
    LevelButton(3)->GetComponent<engine::Button>()->Press();
    LevelButton(6)->GetComponent<engine::Button>()->Press();  // locked: nothing
    // The two waits bracket the delay: after 0.45 s the menu is still active, and after 0.55 s in
    // total level 3 is. The level number is also its build index.
    test.Seconds(0.45);
    EXPECT_NE(engine::Scenes().Active().BuildIndex(), 3);
    test.Seconds(0.1);
    EXPECT_EQ(engine::Scenes().Active().BuildIndex(), 3);
}

TEST_F(StartScreen, TheCurrentLanguagesFlagGrowsAndTheOthersShrink) {
    Open();
    controller->ShowOptionsCanvas();
    test.Frames(2);
    auto* options = On<OptionsController>("Options Canvas");
    ASSERT_NE(options, nullptr);
    options->SetLanguageDE();
    // The flags change size over time, so the sizes are compared only after they have had time to
    // settle.
    test.Seconds(1.5);
    const float normal = 1.0f, bigger = 1.3f;  // the scene's sizes
    struct Case {
        const char* flag;
        float size;
    } cases[] = {{"Flag DE", bigger}, {"Flag EN", normal}, {"Flag FR", normal}, {"Flag UA", normal}, {"Flag RU", normal}};
    for (const Case& c : cases) {
        engine::SceneObject* flag = test.Find(std::string("Options Canvas/Panel/") + c.flag);
        ASSERT_NE(flag, nullptr) << c.flag;
        EXPECT_NEAR(flag->LocalScale().x, c.size, 0.01f) << c.flag;
        EXPECT_NEAR(flag->LocalScale().y, c.size, 0.01f) << c.flag;
    }
    EXPECT_EQ(engine::Localization::Instance().CurrentLanguage(), "German");
}

// Each of the three switches is set to the opposite of its starting value, sound effects and
// ghosts off and highlight on, so a switch that was not stored would show up in the final checks.
TEST_F(StartScreen, OptionsOkKeepsTheStoredNameForAnEmptyFieldAndStoresTheSwitches) {
    PlayerPrefsController::SetPlayerName("Ann");
    Open();
    controller->ShowOptionsCanvas();
    test.Frames(2);
    auto* options = On<OptionsController>("Options Canvas");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->inputFieldName->Text(), "Ann");
    EXPECT_TRUE(options->toggleGhosts->IsOn()) << "ghosts are on until switched off";
    options->inputFieldName->SetText("");
    options->toggleSFX->SetIsOn(false);
    options->toggleGhosts->SetIsOn(false);
    options->toggleHighlight->SetIsOn(true);
    test.Frames(1);
    EXPECT_FALSE(options->buttonOK->IsInteractable());  // the field reported its change
    // Called directly although the button is greyed, which shows that saving itself keeps "Ann"
    // when the field is empty and does not rely on the button to prevent it.
    options->SafeOptions();
    EXPECT_EQ(PlayerPrefsController::GetPlayerName(), "Ann");
    EXPECT_EQ(PlayerPrefsController::GetToggleSFX(), 0);
    EXPECT_EQ(PlayerPrefsController::GetToggleHighlight(), 1);
    EXPECT_EQ(PlayerPrefsController::GetToggleGhosts(), 0);
}

TEST_F(StartScreen, TheNamePanelsOkFollowsTheFieldAndSubmitStoresTheNameAsTyped) {
    Open();
    controller->StartGame();
    test.Frames(1);
    auto* panel = test.scene().FindObjectOfType<PanelEnterName>();
    ASSERT_NE(panel, nullptr);
    // The placeholder is compared exactly, so "Enter Name" is refused while the same words with a
    // trailing space pass. The override bytes and "Ada" are separate literals because A, d and a
    // are hex digits and would be read as part of the escape. The last case has to be an accepted
    // one, since its text is what Submit stores below.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"", false},
                 {"Enter Name", false},
                 {" ", false},
                 {"\xE2\x80\x8B", false},  // a zero-width space shows nothing
                 {"\xE2\x80\xAE"
                  "Ada",
                  false},  // a right-to-left override misleads
                 {" Ada ", true},
                 {"Enter Name ", true}};
    for (const Case& c : cases) {
        panel->inputField->SetText(c.text);
        test.Frames(1);
        EXPECT_EQ(panel->buttonOK->IsInteractable(), c.ok) << '"' << c.text << '"';
    }
    engine::InputFrame submit;
    submit.buttons = {"Submit"};
    test.Frames(1, submit);
    test.Frames(2);
    // The trailing space survives, so the name is neither trimmed on the way to the preferences
    // nor mistaken for the placeholder.
    EXPECT_EQ(PlayerPrefsController::GetPlayerName(), "Enter Name ");
    EXPECT_EQ(engine::Scenes().Active().Name(), "03_Intro");  // a new game starts with the story
}

// Letters start as capitals and Shift stays on until it is pressed again. The shift case presses
// it twice, which gives "aB1" and also leaves capitals on for the case after it. The cases share
// one keyboard, so one with a single Shift would change those that follow.
TEST_F(StartScreen, TheOnScreenKeysWriteIntoTheNameFieldWithinItsLimit) {
    Open();
    controller->StartGame();
    test.Frames(1);
    auto* keyboard = test.scene().FindObjectOfType<OnScreenKeyboard>();
    auto* panel = test.scene().FindObjectOfType<PanelEnterName>();
    ASSERT_TRUE(keyboard && panel);
    struct Case {
        std::vector<const char*> keys;
        const char* text;
        int limit = 32;  // the scene's
    } cases[] = {
        {{"Key A", "Key Space", "Key 7", "Key -"}, "A 7-"},
        {{"Key Delete"}, ""},  // nothing to delete
        {{"Key A", "Key B", "Key Delete", "Key C"}, "AC"},
        {{"Key Shift", "Key A", "Key Shift", "Key B", "Key 1"}, "aB1"},  // shift switches the letters' case
        {{"Key A", "Key B", "Key C", "Key D"}, "ABC", 3},                // the field's characterLimit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        panel->inputField->SetText("");
        // Set in every round, so a case does not inherit the limit of the one before. With a limit
        // of 3 the fourth key is dropped and "ABCD" becomes "ABC".
        panel->inputField->characterLimit = c.limit;
        for (const char* key : c.keys) {
            engine::Button* button = keyboard->Key(key);
            ASSERT_NE(button, nullptr) << key;
            EXPECT_EQ(button->Owner().Parent()->name, "Keyboard");
            button->Press();
        }
        EXPECT_EQ(panel->inputField->Text(), c.text);
    }
    // OK follows the panel's own OK, and stores the name like it.
    panel->inputField->SetText("");
    // The OK state is brought up to date during a frame, so one has to pass between changing the
    // text and reading the button.
    test.Frames(1);
    EXPECT_FALSE(keyboard->Key("Key OK")->IsInteractable());
    keyboard->Key("Key Z")->Press();
    test.Frames(1);
    ASSERT_TRUE(keyboard->Key("Key OK")->IsInteractable());
    keyboard->Key("Key OK")->Press();
    test.Frames(2);
    EXPECT_EQ(PlayerPrefsController::GetPlayerName(), "Z");
    EXPECT_EQ(engine::Scenes().Active().Name(), "03_Intro");
}

TEST_F(StartScreen, TheNamePanelKeepsTheSelectionUntilItCloses) {
    Open();
    test.Frames(2);  // the screen's own first selection is done
    controller->StartGame();
    test.Frames(1);
    EXPECT_EQ(Selected(), "Name Field");  // a keyboard types at once
    Press("Escape");                      // leaves the field, not the panel
    test.Frames(1);
    ASSERT_TRUE(test.Find("Overlay Canvas/Name Entry/Panel")->ActiveInHierarchy());
    engine::SceneObject* panel = test.Find("Overlay Canvas/Name Entry/Panel");
    const std::pair<int, int> moves[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // Nine steps in each direction are meant to run past the edge of the panel, where a selection
    // that was not confined would move on to the start screen behind it.
    for (auto [dx, dy] : moves)
        for (int i = 0; i < 9; ++i) {
            Move(dx, dy);
            auto* s = engine::Ui().Selected();
            ASSERT_NE(s, nullptr);
            bool inside = false;
            // Climbs from the selected object through its parents to the root; the selection is
            // inside if the panel is met anywhere on the way.
            for (auto* o = &s->Owner(); o; o = o->Parent()) inside = inside || o == panel;
            EXPECT_TRUE(inside) << s->Owner().name << " after " << dx << "," << dy;
        }
    // Down to the panel's last row and Enter: nothing behind it opens.
    for (int i = 0; i < 9; ++i) Move(0, -1);
    Press("Return");
    test.Frames(2);
    EXPECT_FALSE(test.Find("Info Canvas")->ActiveSelf());
    EXPECT_FALSE(test.Find("Overlay Canvas/Confirm")->ActiveSelf());
}

// A connected pad changes where the panel starts: on the first key of the on-screen keyboard
// instead of in the text field. Every frame has to list the controller, including those without a
// button, or the pad would seem unplugged.
TEST_F(StartScreen, APadOpensTheNamePanelOnTheKeysAndItsBLeavesTheFieldThenThePanel) {
    engine::InputFrame pad;
    pad.controllers = {"Wireless Controller"};
    Open();
    test.Frames(2, pad);
    controller->StartGame();
    test.Frames(1, pad);
    EXPECT_EQ(Selected(), "Key A");
    auto* field = On<engine::InputField>("Overlay Canvas/Name Entry/Panel/Name Field");
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->IsFocused());

    // The second frame keeps the pad connected but releases the button. Without it the two Fire2
    // presses below would look like one long press and count once.
    auto press = [&](const char* button) {
        engine::InputFrame f = pad;
        f.buttons = {button};
        test.Frames(1, f);
        test.Frames(1, pad);
    };
    // A on the field starts editing, which a pad cannot type into.
    engine::Ui().SetSelected(&field->Owner());
    press("Submit");
    ASSERT_TRUE(field->IsFocused());
    press("Fire2");  // B leaves the field, the panel stays
    EXPECT_FALSE(field->IsFocused());
    EXPECT_TRUE(test.Find("Overlay Canvas/Name Entry/Panel")->ActiveInHierarchy());
    press("Fire2");  // and closes the panel
    EXPECT_FALSE(test.Find("Overlay Canvas/Name Entry/Panel")->ActiveInHierarchy());
    test.Frames(2, pad);
    // Closing the panel hands the selection back to the start screen, so the pad still has a
    // button to move from.
    EXPECT_EQ(Selected(), "New Game");
}

TEST_F(StartScreen, TheControlsScreenSpeaksTheCurrentLanguageAtOnce) {
    Open();
    controller->ShowControlsCanvas();
    test.Frames(1);
    auto* rule = On<engine::TextLabel>("Controls Canvas/Punch Rule");
    ASSERT_NE(rule, nullptr);
    const std::string english = rule->ShownText();
    // The language is changed through the options controller while the controls screen is showing,
    // so the label has to pick up the change without being reopened.
    On<OptionsController>("Options Canvas")->SetLanguageRU();
    test.Frames(1);
    EXPECT_NE(rule->ShownText(), english);
    EXPECT_NE(rule->ShownText().find("Удару"), std::string::npos) << rule->ShownText();
    // No picture on the screen changes with the language: they carry no words.
    EXPECT_EQ(test.scene().FindObjectOfType<ControllerMappingImage>(), nullptr);
}

// The way back is not always the reverse of the way there. Down from the ghost toggle leads to the
// French flag alone, while up from the flags tried here returns to that toggle. The stored name
// keeps the field filled and OK available, which the last cases need.
TEST_F(StartScreen, ArrowsOnTheOptionsScreenFollowItsLayout) {
    PlayerPrefsController::SetPlayerName("Ann");
    Open();
    controller->ShowOptionsCanvas();
    test.Frames(2);
    struct Case {
        const char* from;
        int dx, dy;
        const char* to;
    } cases[] = {
        {"Name Field", 0, -1, "Music Toggle"},
        {"Music Toggle", 0, 1, "Name Field"},
        {"Music Toggle", 0, -1, "SFX Toggle"},
        {"SFX Toggle", 0, -1, "Highlight Toggle"},
        {"Highlight Toggle", 0, -1, "Ghost Toggle"},
        {"Ghost Toggle", 0, 1, "Highlight Toggle"},
        {"Ghost Toggle", 0, -1, "Flag FR"},
        {"Flag EN", 0, 1, "Ghost Toggle"},
        {"Flag UA", 0, 1, "Ghost Toggle"},
        {"Flag RU", 0, 1, "Ghost Toggle"},
        {"Flag EN", 1, 0, "Flag DE"},
        {"Flag UA", 1, 0, "Flag RU"},
        {"Flag DE", 0, -1, "OK"},
        {"OK", 0, 1, "Flag DE"},
        {"OK", 1, 0, "Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        // Each case places the selection itself, so the order of the cases does not matter and a
        // wrong step does not disturb the next one.
        engine::Ui().SetSelected(test.Find(std::string("Options Canvas/Panel/") + c.from));
        ASSERT_EQ(Selected(), c.from);
        Move(c.dx, c.dy);
        EXPECT_EQ(Selected(), c.to);
    }
}

// ConfirmNo has to leave MaxLevel at 7, and only ConfirmYes clears the preferences. Before that,
// the stored 7 makes level 8 the one to continue with.
TEST_F(StartScreen, ResetAsksFirstThenLeavesTheScreenAsFreshlyInstalled) {
    PlayerPrefsController::SetPlayerName("Ann");
    PlayerPrefsController::SetMaxLevel(7);
    Open();
    EXPECT_TRUE(On<engine::Button>("Start Canvas/Continue")->IsInteractable());
    EXPECT_EQ(controller->lastLevel, 8);
    controller->AskResetAllPrefs();
    test.Frames(2);
    EXPECT_TRUE(test.Find("Overlay Canvas/Confirm")->ActiveInHierarchy());
    controller->ConfirmNo();
    EXPECT_EQ(PlayerPrefsController::GetMaxLevel(), 7);
    controller->AskResetAllPrefs();
    controller->ConfirmYes();
    test.Frames(2);
    // The reset loads the screen again, so the pointer from Open no longer belongs to the active
    // scene.
    controller = test.scene().FindObjectOfType<StartScreenController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(PlayerPrefsController::CheckPlayerName());
    EXPECT_FALSE(PlayerPrefsController::CheckMaxLevel());
    EXPECT_FALSE(On<engine::Button>("Start Canvas/Continue")->IsInteractable());
    EXPECT_EQ(engine::Prefs().GetInt("MusicToggle"), 1);  // the first-run settings again
}

// The two fields share the ban on blank names but differ on the placeholder: the name panel
// refuses "Enter Name" and the options screen accepts it. The comparison is case-sensitive, so
// "enter name" passes in both.
TEST(MenuRules, NameFieldsRefuseOnlyWhatTheirRuleRefuses) {
    struct Case {
        const char* text;
        bool namePanel, options;
    } cases[] = {
        {"", false, false},          {"Enter Name", false, true},  // the name panel's placeholder words
        {"enter name", true, true},  {" ", false, false},          // a blank name shows nothing in the table
        {"Ann;Lee-1,2", true, true},                               // the table's separators are the server's business
        {"Ёжик", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelEnterName::IsAcceptedName(c.text), c.namePanel) << '"' << c.text << '"';
        EXPECT_EQ(OptionsController::IsOkAvailable(c.text), c.options) << '"' << c.text << '"';
    }
    // The name panel offers only names the server takes (the rule both share).
    const struct {
        // Accented letters and emoji pass, as do spaces around visible text. Refused are texts
        // with nothing visible, direction controls anywhere in the text, broken UTF-8 and names
        // that are too long; the digits here make 34 characters against a limit of 32.
        const char* text;
        bool accepted;
    } panelCases[] = {
        {"Ada Lovelace", true},
        {" Ada ", true},
        {"Jos\xC3\xA9 \xF0\x9F\x8E\xAE", true},
        {"\xE2\x80\x8B", false},    // zero-width space
        {" \xEF\xBB\xBF ", false},  // byte order mark between spaces
        {"\xE2\x80\xAE"
         "Ada",
         false},                                        // right-to-left override
        {"Ada\xE2\x81\xA6", false},                     // an isolate
        {"Ada\xFF", false},                             // not UTF-8
        {"0123456789012345678901234567890123", false},  // past 32 characters
    };
    for (const auto& c : panelCases) EXPECT_EQ(PanelEnterName::IsAcceptedName(c.text), c.accepted) << '"' << c.text << '"';
}

// A plus sign in a mailto link stands for itself, so a space must not be written as one. A real
// plus becomes %2B, and other characters are escaped byte by byte in UTF-8, which turns Ü into
// %C3%9C.
TEST(MenuRules, TheMailSubjectCarriesSpacesAsPercent20) {
    struct Case {
        const char* product;
        const char* link;
    } cases[] = {
        {"Blockfall", "mailto:a@b.org?subject=Blockfall"},
        {"Block fall", "mailto:a@b.org?subject=Block%20fall"},
        {"A+B C", "mailto:a@b.org?subject=A%2BB%20C"},
        {"Über", "mailto:a@b.org?subject=%C3%9Cber"},
    };
    for (const Case& c : cases) EXPECT_EQ(InfoCanvas::EmailLink("a@b.org", c.product), c.link);
}

// The result is the smaller of MaxLevel + 1 and the last built level: 4 gives 5, while both the
// last level itself and 50 give the last level. It calls a static function and needs the build
// list but no open screen, so it makes its own runtime.
TEST(MenuRules, ContinueLoadsTheLevelAfterTheHighestCompletedOrTheLastBuilt) {
    TestRuntime test;
    ASSERT_TRUE(test.LoadBuildList());
    // The shipped build list decides where the levels end.
    const int last = menus::LastBuiltLevel();
    // The case that goes from 15 to 16 holds only if level 16 is built; with a shorter list the
    // result would be capped below it.
    ASSERT_GE(last, 16);
    struct Case {
        int maxLevel, level;
    } cases[] = {{0, 1}, {4, 5}, {15, 16}, {last - 1, last}, {last, last}, {50, last}};
    for (const Case& c : cases) EXPECT_EQ(StartScreenController::ContinueLevel(c.maxLevel), c.level) << c.maxLevel;
}

}  // namespace
