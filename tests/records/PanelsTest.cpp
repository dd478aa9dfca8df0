// The pause and record panels of the shipped level frame: opening and
// closing with the time scale, selection and keyboard navigation, and the
// record offer's answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/Button.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/UiSystem.h"
#include "engine/net/Settings.h"
#include "levels/LevelController.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/PanelController.h"
#include "records/PlayerPrefsController.h"
#include "records/RecordPanel.h"
#include "support/AnsweringServer.h"
#include "support/BestTimeClient.h"
#include "support/TestRuntime.h"

using engine::Log;
using nlohmann::json;

namespace {

constexpr const char* PANELS = "Level Frame/Panels";
constexpr const char* PAUSE = "Level Frame/Panels/Pause Panel";
constexpr const char* RECORD = "Level Frame/Panels/Record Panel";

engine::InputFrame Held(std::vector<std::string> buttons, std::map<std::string, float> axes = {}) {
    engine::InputFrame f;
    f.buttons = std::move(buttons);
    f.axes = std::move(axes);
    return f;
}

class PanelsTest : public ::testing::Test {
protected:
    // A level (controller, teardown, loader) with the shipped level frame.
    void SetUp() override {
        ASSERT_TRUE(test.LoadBuildList());
        json components = json::array(
            {{{"type", "LevelController"}}, {{"type", "LevelEnd"}}, {{"type", "SceneLoader"}}, {{"type", "GamepadDetection"}}});
        json level = {{"name", "Level"}, {"components", components}};
        json services = {{"name", "Services"}, {"components", json::array({{{"type", "SFXManager"}}})}};
        json doc = {{"objects", json::array({level, services, {{"prefab", "level_frame"}}})}};
        ASSERT_TRUE(test.BuildScene(doc, "Level 3", 3));
        test.Frames(1);
    }
    void TearDown() override { GlobalBestTimeConnector::isOnline = false; }

    void Press(const std::string& button) {
        test.Frames(1, Held({button}));
        test.Frames(1);  // released: the "up" frame
    }
    void Move(std::map<std::string, float> axes) {
        test.Frames(1, Held({}, std::move(axes)));
        test.Frames(1);
    }
    float TimeScale() { return test.runtime().time.timeScale; }
    bool Active(const char* path) { return test.Find(path)->ActiveInHierarchy(); }
    bool Dimmed() { return test.Find(PANELS)->GetComponent<engine::Image>()->Enabled(); }
    std::string Selected() {
        auto* s = engine::Ui().Selected();
        return s ? s->Owner().name : "";
    }
    LevelController& Controller() { return *test.Find("Level")->GetComponent<LevelController>(); }

    // Before the runtime: it goes after the runtime has closed its connections.
    std::optional<AnsweringServer> server;
    TestRuntime test;
};

TEST_F(PanelsTest, CancelOpensAndClosesThePausePanelWithTheTimeScale) {
    EXPECT_FALSE(Active(PAUSE));
    EXPECT_FALSE(Active(RECORD));
    EXPECT_FALSE(Dimmed());

    Press("Cancel");
    EXPECT_EQ(Log::Count("Cancel pressed"), 1);
    EXPECT_TRUE(Active(PAUSE));
    EXPECT_TRUE(Dimmed());
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_EQ(Selected(), "");
    test.Frames(1);
    EXPECT_EQ(Selected(), "Resume") << "the default button is selected a frame after opening";
    test.Seconds(0.4);  // real time: the pop-in runs while the level is frozen
    EXPECT_EQ(test.Find(PAUSE)->LocalScale(), engine::Vec3(1, 1, 1));

    Press("Cancel");
    EXPECT_EQ(TimeScale(), 1) << "time runs again as soon as the close begins";
    EXPECT_TRUE(Active(PAUSE)) << "the panel shrinks out first";
    test.Seconds(0.2);
    EXPECT_TRUE(Dimmed());
    test.Seconds(0.15);
    EXPECT_FALSE(Active(PAUSE));
    EXPECT_FALSE(Dimmed());
}

TEST_F(PanelsTest, PanelButtonsAreReachedByKeyboardInLayoutOrder) {
    Press("Cancel");
    test.Frames(1);
    struct Step {
        std::map<std::string, float> axes;
        const char* selected;
    } steps[] = {
        {{{"Vertical", -1}}, "Reload"},    {{{"Vertical", -1}}, "Main Menu"},
        {{{"Vertical", -1}}, "Main Menu"},  // nothing below the last button
        {{{"Vertical", 1}}, "Reload"},     {{{"Vertical", 1}}, "Resume"},
        {{{"Horizontal", 1}}, "Resume"},  // the time displays are not controls
    };
    for (const Step& s : steps) {
        Move(s.axes);
        EXPECT_EQ(Selected(), s.selected);
    }
    Press("Submit");  // Resume
    EXPECT_EQ(TimeScale(), 1);
    test.Seconds(0.35);
    EXPECT_FALSE(Active(PAUSE));

    test.Find(PANELS)->GetComponent<PanelController>()->ShowRecordPanel();
    test.Frames(2);
    EXPECT_EQ(Selected(), "Yes");
    Move({{"Horizontal", 1}});
    EXPECT_EQ(Selected(), "No");
    Move({{"Horizontal", -1}});
    EXPECT_EQ(Selected(), "Yes");
}

// A beaten (or missing) global best with the server reachable and a name
// stored offers the record; Enter answers "yes" at once, which closes the
// panel, restores the time scale and ends the level.
TEST_F(PanelsTest, EnterAcceptsTheOfferedRecordOnceAndEndsTheLevel) {
    GlobalBestTimeConnector::isOnline = true;
    PlayerPrefsController::SetPlayerName("Ann");
    LevelController& lc = Controller();
    lc.SetSceneActive();
    test.Seconds(1);
    lc.LevelComplete();
    test.Seconds(1.9);
    EXPECT_FALSE(Active(RECORD));
    test.Seconds(0.2);
    EXPECT_TRUE(Active(RECORD));
    EXPECT_EQ(TimeScale(), 0);
    test.Frames(1);
    EXPECT_EQ(Selected(), "Yes");

    Press("Cancel");
    EXPECT_FALSE(Active(PAUSE)) << "the offer waits for its answer; no pause over it";

    // A level that is not a construct level hands over at the end of the frame.
    test.Frames(1, Held({"Submit"}));
    EXPECT_EQ(test.scene().Name(), "Level 4");
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_EQ(PlayerPrefsController::GetMaxLevel(), 3);
    EXPECT_EQ(Log::Count("Moved forward ONE level!"), 1);
}

// The pause closed just before the record offer is due: its hide must not
// take the offer down with it, and no later "Cancel" may restore the time
// scale or hide the offer. The level still uploads and ends on "yes".
TEST_F(PanelsTest, APauseClosedJustBeforeTheOfferLeavesTheOfferStanding) {
    server.emplace([](const std::string& line) {
        return std::make_pair(200, std::string(line.find("find_time") != std::string::npos ? "zero" : "ok"));
    });
    UseBestTimeServer(server->Url(), "panel secret");
    GlobalBestTimeConnector::isOnline = true;
    PlayerPrefsController::SetPlayerName("Ann");
    LevelController& lc = Controller();
    lc.SetSceneActive();
    test.Seconds(1);
    lc.LevelComplete();
    test.Seconds(1.8);  // the offer is due 2 s of scaled time after the win
    Press("Cancel");    // pause: 1.8 s and two frames of the wait are gone
    EXPECT_EQ(TimeScale(), 0);
    test.Seconds(0.5);
    Press("Cancel");  // closed about 0.17 s before the offer, within the 0.3 s hide
    EXPECT_EQ(TimeScale(), 1);
    test.Seconds(0.2);
    ASSERT_TRUE(Active(RECORD)) << "the offer came while the pause shrank out";
    EXPECT_FALSE(Active(PAUSE)) << "the shrinking pause is put away at once";
    EXPECT_EQ(TimeScale(), 0);

    Press("Cancel");
    test.Seconds(0.5);
    EXPECT_TRUE(Active(RECORD)) << "Cancel neither hides the offer";
    EXPECT_FALSE(Active(PAUSE)) << "nor opens a pause over it";
    EXPECT_TRUE(Dimmed());
    EXPECT_EQ(TimeScale(), 0) << "the level stays frozen while the offer waits";
    EXPECT_EQ(Selected(), "Yes");

    test.Frames(1, Held({"Submit"}));
    EXPECT_EQ(test.scene().Name(), "Level 4") << "the answer ends the level";
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_EQ(PlayerPrefsController::GetMaxLevel(), 3);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server->LastBodyWith("namePost").empty() && std::chrono::steady_clock::now() < giveUp) {
        test.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(server->LastBodyWith("namePost").find("levelPost=3"), std::string::npos) << "the record was uploaded";
    engine::Settings::Replace({});
}

// The pause panel's own hide: opened again while it shrinks out, it stays.
TEST_F(PanelsTest, APauseReopenedWhileClosingStaysOpen) {
    Press("Cancel");
    test.Seconds(0.4);
    Press("Cancel");
    test.Seconds(0.1);
    Press("Cancel");
    test.Seconds(0.5);
    EXPECT_TRUE(Active(PAUSE));
    EXPECT_TRUE(Dimmed());
    EXPECT_EQ(TimeScale(), 0);
}

// Back closes the pause as Resume does; on the record offer it gives no
// answer: a stray Back neither throws the record away nor uploads it.
TEST_F(PanelsTest, BackResumesThePauseAndLeavesTheOfferStanding) {
    Press("Cancel");
    test.Frames(1);
    Press("Fire2");
    EXPECT_EQ(TimeScale(), 1);
    test.Seconds(0.35);
    EXPECT_FALSE(Active(PAUSE));

    GlobalBestTimeConnector::isOnline = true;
    PlayerPrefsController::SetPlayerName("Ann");
    test.Find(PANELS)->GetComponent<PanelController>()->ShowRecordPanel();
    test.Frames(2);
    Press("Fire2");
    test.Seconds(0.5);
    EXPECT_TRUE(Active(RECORD));
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_EQ(Log::Count("Moved forward ONE level!"), 0);
    engine::Ui().ClearSelection();
    test.Frames(1);
    EXPECT_EQ(Selected(), "Yes") << "a lost selection comes back on the harmless answer";
}

TEST_F(PanelsTest, NoEndsTheLevelWithoutUpload) {
    GlobalBestTimeConnector::isOnline = true;
    PlayerPrefsController::SetPlayerName("Ann");
    test.Find(PANELS)->GetComponent<PanelController>()->ShowRecordPanel();
    test.Frames(2);
    RecordPanel& panel = *test.Find(RECORD)->GetComponent<RecordPanel>();
    panel.No();
    panel.Yes();  // too late: the first answer counts
    EXPECT_EQ(Log::Count("Moved forward ONE level!"), 1);
}

}  // namespace

// Without a record panel in the scene the offer cannot be answered, so the
// level ends as if none were made.
TEST(RecordOffer, ALevelWithoutRecordPanelEndsAsWithoutOffer) {
    TestRuntime test;
    ASSERT_TRUE(test.LoadBuildList());
    GlobalBestTimeConnector::isOnline = true;
    PlayerPrefsController::SetPlayerName("Ann");
    json level = {{"name", "Level"},
                  {"components", {{{"type", "LevelController"}}, {{"type", "LevelEnd"}}, {{"type", "SceneLoader"}}}}};
    ASSERT_TRUE(test.BuildScene({{"objects", {level}}}, "Level 2", 2));
    LevelController& lc = *test.Find("Level")->GetComponent<LevelController>();
    lc.SetSceneActive();
    test.Seconds(0.5);
    lc.LevelComplete();
    test.Seconds(2.1);
    EXPECT_EQ(PlayerPrefsController::GetMaxLevel(), 2);
    GlobalBestTimeConnector::isOnline = false;
}
