/*
 * Drives a LevelController through one level: start, offline warning, timer, completion, record
 * offer, and storing the personal best and highest level. Each test builds a scene that holds the
 * controller, moves time forward with Seconds(), and then reads the result from the controller,
 * the stored preferences or the log. Completion is followed step by step: LevelComplete() freezes
 * the timer and starts a delay of about two seconds, after which the level either ends or waits
 * for an answer to the record panel. GlobalBestTimeConnector::isOnline is static state shared by
 * the tests, so it is put back to false after use.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "levels/LevelController.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/PlayerPrefsController.h"
#include "support/EndingLevel.h"
#include "support/TestRuntime.h"

using engine::Log;

namespace {

// Tests with a single level use the member runtime through Level(). Tests that loop over cases
// build a TestRuntime per case, so that stored preferences and log lines from one case do not
// decide the next.
class LevelControllerTest : public ::testing::Test {
protected:
    // A level scene holding just the controller, at build index `levelID`.
    LevelController& Level(int levelID, bool story = false) {
        nlohmann::json doc = {
            {"objects", {{{"name", "Level"}, {"components", {{{"type", "LevelController"}, {"storyLevel", story}}}}}}}};
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so only
        // compile in functions returning void.
        EXPECT_TRUE(test.BuildScene(doc, "Level", levelID));
        return *test.Find("Level")->GetComponent<LevelController>();
    }
    // The flag outlives the runtime. Resetting it here also covers a test that left early through
    // a failed ASSERT.
    void TearDown() override { GlobalBestTimeConnector::isOnline = false; }
    TestRuntime test;
};

TEST_F(LevelControllerTest, StartsUnpausedAndLogsItsLevel) {
    // Both values are set before the level is built: the scale of 0 shows that starting the
    // controller sets it to 1, and the best time has to be stored already for the start to log it.
    test.runtime().time.timeScale = 0;
    PlayerPrefsController::SetPersonalBestTime(4, 12.5f);
    LevelController& lc = Level(4);
    EXPECT_EQ(test.runtime().time.timeScale, 1);
    EXPECT_EQ(lc.levelID, 4);
    const std::vector<std::string> expected = {"LevelController Script starting", "Scene ID: 4", "Personal Best Time: 12.5"};
    // Only the last three lines are compared, in order, so anything logged earlier while the scene
    // was built does not matter.
    std::vector<std::string> lines(Log::Lines().end() - 3, Log::Lines().end());
    EXPECT_EQ(lines, expected);
}

TEST_F(LevelControllerTest, WarnsOfflineAfterThreeScaledSeconds) {
    Level(1);
    // The warning is due at 3 scaled seconds: 2.9 is just short, the frozen second adds nothing,
    // and the last 0.2 brings the sum to 3.1.
    test.Seconds(2.9);
    EXPECT_FALSE(Log::Contains("Not connected to global time server!"));
    test.runtime().time.timeScale = 0;
    test.Seconds(1);  // frozen time does not count
    EXPECT_FALSE(Log::Contains("Not connected to global time server!"));
    test.runtime().time.timeScale = 1;
    test.Seconds(0.2);
    EXPECT_EQ(Log::Count("Not connected to global time server!"), 1);
}

TEST_F(LevelControllerTest, OnlineLevelGivesNoWarning) {
    GlobalBestTimeConnector::isOnline = true;
    Level(1);
    test.Seconds(3.5);
    EXPECT_FALSE(Log::Contains("Not connected to global time server!"));
}

TEST_F(LevelControllerTest, TimerRunsOnScaledTimeOnlyWhileActive) {
    LevelController& lc = Level(1);
    test.Seconds(0.5);
    EXPECT_EQ(lc.GetLevelTime(), 0) << "assembly time does not count";
    lc.SetSceneActive();
    test.Seconds(1);
    EXPECT_NEAR(lc.GetLevelTime(), 1.0f, 1e-4);
    lc.FreezeTime();
    test.Seconds(1);
    EXPECT_NEAR(lc.GetLevelTime(), 1.0f, 1e-4);
    lc.ContinueTime();
    // Seconds() counts unscaled time, so one second at half scale adds 0.5 to the 1.0 already on
    // the timer.
    test.runtime().time.timeScale = 0.5f;
    test.Seconds(1);
    EXPECT_NEAR(lc.GetLevelTime(), 1.5f, 1e-4);
}

TEST_F(LevelControllerTest, FocusFreezesAndResumesWhateverHeldTheScale) {
    LevelController& lc = Level(1);
    lc.SetSceneActive();
    test.runtime().SetFocus(false);
    test.Seconds(1);
    EXPECT_EQ(test.runtime().time.timeScale, 0);
    // Read after a second without focus, so the comparison does not depend on the exact frame in
    // which the freeze takes hold.
    float frozen = lc.GetLevelTime();
    test.Seconds(1);
    EXPECT_EQ(lc.GetLevelTime(), frozen);
    lc.FreezeTime();  // a pause panel is open when focus returns
    test.runtime().SetFocus(true);
    test.Seconds(1);
    EXPECT_EQ(test.runtime().time.timeScale, 1);
    EXPECT_GT(lc.GetLevelTime(), frozen);
}

TEST_F(LevelControllerTest, CompletionLatchesAndFreezesTheTimer) {
    LevelController& lc = Level(2);
    lc.SetSceneActive();
    // The offline warning runs as a routine too. Once it has finished, the completion delay is the
    // only routine left for the count of 1 below.
    test.Seconds(3.5);  // past the offline check
    lc.LevelComplete();
    float final = lc.GetLevelTime();
    lc.LevelComplete();
    EXPECT_EQ(lc.RunningRoutines(), 1u) << "a second completion starts no second delay";
    test.Seconds(1);
    EXPECT_EQ(lc.GetLevelTime(), final);
    // 1 and 1.1 seconds make 2.1 since completion, just past the delay, so the level has ended by
    // now, and only once.
    test.Seconds(1.1);
    EXPECT_EQ(Log::Count("Moved forward ONE level!"), 1);
}

TEST_F(LevelControllerTest, PersonalBestIsStoredOnlyWhenStrictlyBetter) {
    struct Case {
        std::optional<float> stored;
        float run;
        float expected;
    } cases[] = {
        {std::nullopt, 20.0f, 20.0f},  // first run
        {15.0f, 15.0f, 15.0f},         // equal: not rewritten
        {15.0f, 14.99f, 14.99f},       // a hundredth faster
        {15.0f, 16.0f, 15.0f},         // slower
        {0.0f, 3.0f, 0.0f},            // a stored zero is a best too
    };
    for (const Case& c : cases) {
        TestRuntime fresh;
        // A case with no stored value leaves the key unwritten, which is not the same as storing
        // 0: the first run of 20 is kept, while a stored 0 stands against a run of 3.
        if (c.stored) PlayerPrefsController::SetPersonalBestTime(5, *c.stored);
        nlohmann::json doc = {{"objects", {{{"name", "Level"}, {"components", {{{"type", "LevelController"}}}}}}}};
        ASSERT_TRUE(fresh.BuildScene(doc, "Level", 5));
        auto* lc = fresh.Find("Level")->GetComponent<LevelController>();
        // The time is set directly and the scene is never made active, so the timer stays still
        // and the run is exactly the table's value.
        lc->levelTime = c.run;
        lc->LevelComplete();
        fresh.Seconds(2.1);
        EXPECT_EQ(PlayerPrefsController::GetPersonalBest(5), c.expected)
            << "stored " << c.stored.value_or(-1) << " run " << c.run;
        EXPECT_TRUE(PlayerPrefsController::CheckPersonalBestTime(5));
    }
}

// The first two rows are offered. Each later row breaks a single condition: a time better than a
// known global best, being online, a stored name, or not being a story level.
TEST_F(LevelControllerTest, RecordIsOfferedOnlyWhenAllFourConditionsHold) {
    struct Case {
        bool globalKnown;
        float global;
        float run;
        bool online;
        bool name;
        bool story;
        bool offered;
    } cases[] = {
        {false, 0, 30, true, true, false, true},    // no global best known
        {true, 31, 30, true, true, false, true},    // beats it
        {true, 30, 30, true, true, false, false},   // equal does not
        {true, 29, 30, true, true, false, false},   // slower
        {false, 0, 30, false, true, false, false},  // offline
        {false, 0, 30, true, false, false, false},  // no name stored
        {false, 0, 30, true, true, true, false},    // story level
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelController::ShouldOfferRecord(c.globalKnown, c.global, c.run, c.online, c.name, c.story), c.offered);

        // In the level: an offered record shows the panel and waits for its
        // answer, so the level does not end (the highest level stays unwritten).
        TestRuntime fresh;
        if (c.name) PlayerPrefsController::SetPlayerName("Ada");
        nlohmann::json doc = {
            {"objects", {{{"name", "Level"}, {"components", {{{"type", "LevelController"}, {"storyLevel", c.story}}}}}}}};
        ASSERT_TRUE(fresh.BuildScene(doc, "Level", 3));
        auto& panel = fresh.Find("Level")->AddComponent<FakeRecordPanel>();
        auto* lc = fresh.Find("Level")->GetComponent<LevelController>();
        GlobalBestTimeConnector::isOnline = c.online;
        // With no known global best neither setter is called, and the 0 in the table is not a time
        // to beat: a run of 30 is still offered.
        if (c.globalKnown) {
            lc->SetGlobalTime(c.global);
            lc->SetGlobalTimeAvailable();
        }
        lc->levelTime = c.run;
        lc->LevelComplete();
        fresh.Seconds(2.1);
        bool ended = Log::Contains("Moved forward ONE level!");
        // Nobody answers the fake panel here, so the level has ended after the delay exactly when
        // no record was offered.
        EXPECT_EQ(ended, !c.offered) << "global " << c.global << " online " << c.online << " name " << c.name;
        EXPECT_EQ(panel.shown, c.offered ? 1 : 0);
        // Reset inside the loop as well, since the next case builds its scene before it sets the
        // flag.
        GlobalBestTimeConnector::isOnline = false;
    }
}

// Whatever happens to an offered record, the level ends once and the next
// scene loads: without a panel at once, with one on either answer, also when
// the answer comes while the panel still holds time frozen (the construct
// teardown waits on scaled time).
TEST_F(LevelControllerTest, OfferedRecordAlwaysEndsTheLevel) {
    // The double answers are given back to back with no time passing between them, so the second
    // arrives while the first is still being carried out.
    enum class Answer { None, Yes, No, YesTwice, YesThenNo };
    struct Case {
        const char* what;
        bool panel;
        bool construct;
        Answer answer;
    } cases[] = {
        {"no panel", false, false, Answer::None},
        {"no panel, construct level", false, true, Answer::None},
        {"yes", true, false, Answer::Yes},
        {"no", true, false, Answer::No},
        {"yes, construct level, time frozen", true, true, Answer::Yes},
        {"no, construct level, time frozen", true, true, Answer::No},
        {"yes twice", true, false, Answer::YesTwice},
        {"yes then no", true, true, Answer::YesThenNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestRuntime fresh;
        // Ending level 3 loads the scene at build index 4, so the build list has to be known
        // before the level ends.
        ASSERT_TRUE(fresh.LoadBuildList());
        PlayerPrefsController::SetPlayerName("Ada");
        GlobalBestTimeConnector::isOnline = true;  // no server is set: nothing is sent
        nlohmann::json doc = EndingLevelScene(c.construct);
        ASSERT_TRUE(fresh.BuildScene(doc, "Level 3", 3));
        FakeRecordPanel* panel = c.panel ? &fresh.Find("Level")->AddComponent<FakeRecordPanel>() : nullptr;
        auto* lc = fresh.Find("Level")->GetComponent<LevelController>();
        lc->levelTime = 30;
        lc->LevelComplete();
        fresh.Seconds(2.1);
        if (panel) {
            EXPECT_EQ(panel->shown, 1);
            // No highest level is stored yet, which shows that the level has not ended behind the
            // open panel.
            EXPECT_FALSE(PlayerPrefsController::CheckMaxLevel()) << "waits for the answer";
            if (c.answer == Answer::Yes || c.answer == Answer::YesTwice || c.answer == Answer::YesThenNo)
                lc->EndLevelAndUploadRecordToServer();
            if (c.answer == Answer::No) lc->EndLevelWithoutUploadingBestTime();
            if (c.answer == Answer::YesTwice) lc->EndLevelAndUploadRecordToServer();
            if (c.answer == Answer::YesThenNo) lc->EndLevelWithoutUploadingBestTime();
        }
        // Leaves time for the construct teardown and the scene load. The teardown waits on scaled
        // time, so it only gets through if the answer set time running again.
        fresh.Seconds(1.5);
        EXPECT_EQ(fresh.runtime().world.BuildIndex(), 4) << "the next level loaded";
        EXPECT_EQ(PlayerPrefsController::GetMaxLevel(), 3);
        EXPECT_EQ(Log::Count("Moved forward ONE level!"), 1);
        EXPECT_EQ(engine::CurrentTime().timeScale, 1);
        GlobalBestTimeConnector::isOnline = false;
    }
}

TEST_F(LevelControllerTest, HighestLevelAdvancesOnEqualOrHigherIds) {
    struct Case {
        std::optional<int> stored;
        int level;
        bool story;
        int expectedMax;
        bool logged;
    } cases[] = {
        {std::nullopt, 1, false, 1, true},
        {4, 5, false, 5, true},
        {5, 5, false, 5, true},  // equal: stored again, both lines logged
        {6, 5, false, 6, false},
        {2, 5, true, 5, true},  // a story level in the chain advances it too
    };
    for (const Case& c : cases) {
        TestRuntime fresh;
        if (c.stored) PlayerPrefsController::SetMaxLevel(*c.stored);
        nlohmann::json doc = {
            {"objects", {{{"name", "Level"}, {"components", {{{"type", "LevelController"}, {"storyLevel", c.story}}}}}}}};
        ASSERT_TRUE(fresh.BuildScene(doc, "Level", c.level));
        // EndLevel() is called directly, without LevelComplete(), so there is no delay to wait out
        // and the results can be read at once.
        fresh.Find("Level")->GetComponent<LevelController>()->EndLevel();
        EXPECT_EQ(PlayerPrefsController::GetMaxLevel(), c.expectedMax);
        EXPECT_EQ(Log::Contains("Moved forward ONE level!"), c.logged);
        // Both log lines appear whenever the level id is at least the stored highest, also when it
        // skips ahead, as from 2 to 5.
        EXPECT_EQ(Log::Contains("New Max Level: " + std::to_string(c.expectedMax)), c.logged);
    }
}

// A story level is never offered as a record, but completing it still goes through the same delay
// and stores both values.
TEST_F(LevelControllerTest, StoryLevelStoresPersonalBestAndProgress) {
    LevelController& lc = Level(6, true);
    lc.levelTime = 9.5f;
    lc.LevelComplete();
    test.Seconds(2.1);
    EXPECT_EQ(PlayerPrefsController::GetPersonalBest(6), 9.5f);
    EXPECT_EQ(PlayerPrefsController::GetMaxLevel(), 6);
}

}  // namespace
