// The best-time client against a real blockfall-server on a loopback port,
// and its reply parsing on its own.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "BestTimeServer.h"
#include "common/Md5.h"
#include "common/TimeText.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/net/Settings.h"
#include "levels/LevelController.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/LoadFullSQRTable.h"
#include "records/PlayerPrefsController.h"
#include "support/BestTimeClient.h"
#include "support/EndingLevel.h"
#include "support/Loopback.h"
#include "support/TestRuntime.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using engine::Log;
using Connector = GlobalBestTimeConnector;
using Table = LoadFullSQRTable;

namespace {

const std::string SECRET = "records test secret";

void Configure(const std::string& server, const std::string& secret) { UseBestTimeServer(server, secret); }

// The connector and the table keep their state in static members, which outlive a TestRuntime.
// Without this reset a test would see the name, table or online flag of the one before.
void ResetClient() {
    Connector::isOnline = false;
    Connector::phpOutput.clear();
    Connector::globalName.clear();
    Connector::globalTime = 0;
    Table::ClearStrings();
    Table::levels.clear();
    Table::names.clear();
    Table::times.clear();
    Table::maxStoredLevels = 0;
}

// rfind with position 0 can match only at the start of the line, so this tests for a prefix and
// does not search the whole line.
bool LogHas(const std::string& prefix) {
    for (const auto& line : Log::Lines())
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// A level scene holding just the controller; its creation sends the find.
LevelController& Level(TestRuntime& test, int levelID, bool story = false) { return BareLevel(test, levelID, story); }

class BestTimeClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start()) << "blockfall-server did not start";
        Configure(server.Url(), SECRET);
        ResetClient();
    }
    void TearDown() override {
        // Checked after every test of this fixture: whatever went wrong in it, the secret must not
        // have reached the log.
        for (const auto& line : Log::Lines()) EXPECT_EQ(line.find(SECRET), std::string::npos) << line;
        ResetClient();
        engine::Settings::Replace({});
    }

    // Frames until every transfer has ended and the routines waiting on
    // them have resumed. The bound is only there to end a broken run.
    void WaitForReplies() { ASSERT_TRUE(FinishTransfers(test)) << "no reply within a minute"; }

    // A level that has been told its global best (or that there is none).
    LevelController& FoundLevel(int levelID) {
        LevelController& lc = Level(test, levelID);
        WaitForReplies();
        return lc;
    }

    // Two waits: FoundLevel lets the level's own find end, and the second one is for the upload.
    // The time is on the server when this returns, unless the server refused it.
    void Add(int levelID, const std::string& name, float time) {
        LevelController& lc = FoundLevel(levelID);
        Connector::AddTime(levelID, name, time, lc);
        WaitForReplies();
    }

    // Declared before the runtime, so it is destroyed after it and the server outlives the game
    // that talks to it.
    BestTimeServer server{SECRET};
    TestRuntime test;
};

TEST_F(BestTimeClientTest, FindOnALevelWithoutRecordSwitchesTheGlobalTimeOff) {
    LevelController& lc = Level(test, 4);
    lc.isGlobalTimeAvailable = true;  // only SetGlobalTimeOff clears it
    WaitForReplies();
    EXPECT_TRUE(Connector::isOnline);
    EXPECT_FALSE(lc.GetIsGlobalTime());
    // "zero" is the server's whole reply for a level without a record. It is handled before the
    // record parser, so no "Output: " line is written.
    EXPECT_EQ(Connector::phpOutput, "zero");
    EXPECT_FALSE(LogHas("Output: "));
}

TEST_F(BestTimeClientTest, AddedRecordIsFoundWithItsHolderAndTime) {
    // Names that the double escaping must carry through unchanged.
    const std::vector<std::string> names = {"Ann", "Ann Lee", "100% sure", "C++ fan", "Zo\xC3\xAB"};
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        SCOPED_TRACE(names[i]);
        // A level of its own for each name, so that no add meets a record left by an earlier
        // round.
        const int levelID = i + 1;
        Add(levelID, names[i], 12.5f);
        // The log is not cleared between rounds, so the count grows with them: the third name
        // expects 3.
        EXPECT_EQ(Log::Count("Time added to SQL database."), i + 1);

        LevelController& lc = FoundLevel(levelID);
        EXPECT_TRUE(lc.GetIsGlobalTime());
        EXPECT_EQ(lc.GetGlobalName(), names[i]);
        // An exact comparison is right here, as 12.5 has an exact float value and a short text
        // form.
        EXPECT_EQ(lc.GetGlobalTime(), 12.5f);
        EXPECT_EQ(Connector::globalName, names[i]);
        EXPECT_TRUE(Log::Contains("Output: " + std::to_string(levelID) + "," + names[i] + ",12.5"));
    }
}

TEST_F(BestTimeClientTest, ReplaceStoresOnlyABetterTime) {
    struct Case {
        float first, replacement, found;
    };
    const Case cases[] = {
        // Each first record in a time of its own: the server takes a name
        // and time signed alike only once, on whichever level.
        {12.5f, 10.0f, 10.0f},
        {13.5f, 20.0f, 13.5f},
        {14.5f, 12.345678f, 12.34568f},  // seven significant digits travel
    };
    int levelID = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        ++levelID;
        Add(levelID, "Ann", c.first);
        LevelController& before = FoundLevel(levelID);
        Connector::ReplaceTime(levelID, "Bo", c.replacement, before);
        WaitForReplies();
        EXPECT_EQ(Log::Count("Time replaced in SQL database."), levelID) << "the reply itself is not read";

        LevelController& after = FoundLevel(levelID);
        EXPECT_EQ(after.GetGlobalTime(), c.found);
        EXPECT_EQ(after.GetGlobalName(), c.found == c.first ? "Ann" : "Bo");
    }
}

TEST_F(BestTimeClientTest, TableHasAnEmptyRowForALevelWithoutRecord) {
    Add(1, "Ann", 12.5f);
    Add(3, "Bo Li", 7.25f);
    // Its find has to end before the log is cleared, or its "Output: " line would break the exact
    // comparison of the log below.
    LevelController& owner = FoundLevel(3);
    Log::Clear();
    Table::LoadTimes(owner);
    WaitForReplies();
    EXPECT_EQ(Table::maxStoredLevels, 3);
    EXPECT_EQ(Table::levels, (std::vector<std::string>{"1", "2", "3"}));
    // Level 2 has no record but keeps its place as an empty text, so the three lists stay in step
    // and one index means the same level in each.
    EXPECT_EQ(Table::names, (std::vector<std::string>{"Ann", "", "Bo Li"}));
    EXPECT_EQ(Table::times, (std::vector<std::string>{"12.5", "", "7.25"}));
    const std::vector<std::string> expected = {"Levels: 1;2;3", "Names: Ann;;Bo Li", "Times: 12.5;;7.25", "50"};
    EXPECT_EQ(Log::Lines(), expected);

    // A failed download keeps the table of the last good one.
    Configure(server.Url(), "not the secret");
    // The level need not be built again: the download takes the settings as they are now and only
    // needs an owner that still exists.
    Table::LoadTimes(owner);
    WaitForReplies();
    EXPECT_TRUE(Log::Contains("There was an error getting the high score: The requested URL returned error: 403"));
    EXPECT_EQ(Table::names, (std::vector<std::string>{"Ann", "", "Bo Li"}));
}

TEST_F(BestTimeClientTest, WrongSecretIsRefusedAndChangesNothing) {
    Add(2, "Ann", 12.5f);
    Configure(server.Url(), "not the secret");
    Log::Clear();

    LevelController& lc = Level(test, 2);
    WaitForReplies();
    EXPECT_TRUE(Log::Contains("Error: The requested URL returned error: 403"));
    EXPECT_TRUE(Connector::isOnline) << "only an unresolved host clears the flag";
    EXPECT_FALSE(lc.GetIsGlobalTime());
    EXPECT_FALSE(LogHas("Output: "));

    Connector::AddTime(5, "Mallory", 1.0f, lc);
    Connector::ReplaceTime(2, "Mallory", 1.0f, lc);
    WaitForReplies();
    // One from the level's find, one from the add and one from the replace.
    EXPECT_EQ(Log::Count("Error: The requested URL returned error: 403"), 3);
    EXPECT_FALSE(Log::Contains("Time added to SQL database."));
    EXPECT_FALSE(Log::Contains("Time replaced in SQL database."));

    // The right secret is needed again, as the proof that nothing changed is what the server
    // itself now answers.
    Configure(server.Url(), SECRET);
    LevelController& level5 = Level(test, 5);
    // Set by hand so that a "zero" reply has something to clear. A find that failed would leave it
    // true and fail the check below.
    level5.isGlobalTimeAvailable = true;
    WaitForReplies();
    EXPECT_FALSE(level5.GetIsGlobalTime()) << "the refused add stored nothing";
    LevelController& level2 = FoundLevel(2);
    EXPECT_EQ(level2.GetGlobalName(), "Ann");
    EXPECT_EQ(level2.GetGlobalTime(), 12.5f);
}

TEST_F(BestTimeClientTest, OnlyAnUnresolvableHostClearsTheOnlineFlag) {
    // Not a stopped server's port: a server of a test running beside this
    // one could be given it and answer.
    const LoopbackListener refusing(LoopbackListener::Mode::Refuse);
    ASSERT_NE(refusing.port, 0);
    struct Case {
        const char* what;
        std::string url;
        std::optional<std::string> line;  // the exact line, when it is fixed
        bool onlineAfter;
    };
    // Names under .invalid are reserved and never resolve. The text for a refused connection is
    // not fixed, so that case asks only for some "Error: " line.
    const Case cases[] = {
        {"unresolvable host", "http://blockfall-records-test.invalid", "Error: Cannot resolve destination host", false},
        {"refused connection", refusing.Url(), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::Clear();
        // Starts as true in both cases, so that a cleared flag can only come from this transfer.
        Connector::isOnline = true;
        Configure(c.url, SECRET);
        LevelController& lc = Level(test, 1);
        lc.isGlobalTimeAvailable = true;
        WaitForReplies();
        if (c.line) {
            EXPECT_TRUE(Log::Contains(*c.line));
        }
        EXPECT_TRUE(LogHas("Error: "));
        EXPECT_EQ(Connector::isOnline, c.onlineAfter);
        EXPECT_TRUE(lc.GetIsGlobalTime()) << "no callback after a transfer error";
    }
}

TEST_F(BestTimeClientTest, ReplyAfterTheLevelIsLeftIsNeverProcessed) {
    Add(5, "Ann", 12.5f);
    // The add above has set the flag. A processed reply would set it again, which the last check
    // would notice.
    Connector::isOnline = false;
    Log::Clear();
    Level(test, 5);
    ASSERT_EQ(engine::Http().ActiveCount(), 1u);
    // Replaces the level while its find is still open. The test runs no frame in between, so the
    // reply cannot be handled before the owner is gone.
    ASSERT_TRUE(test.BuildScene({{"objects", {{{"name", "Menu"}}}}}, "Menu", 0));
    WaitForReplies();
    EXPECT_FALSE(LogHas("Output: "));
    EXPECT_FALSE(Connector::isOnline);
}

// The record panel's "yes" ends a level that is not a construct level in
// the same frame: the next scene replaces it, and the controller that owns
// the upload with it. The upload still reaches the server; only its reply
// is dropped.
TEST_F(BestTimeClientTest, UploadStartedAsTheLevelEndsReachesTheServer) {
    struct Case {
        const char* what;
        std::optional<float> known;  // a record already on the server
        float run;
    } cases[] = {
        {"add", std::nullopt, 12.5f},
        {"replace", 20.0f, 9.75f},
    };
    ASSERT_TRUE(test.LoadBuildList());
    PlayerPrefsController::SetPlayerName("Ann Lee");
    int levelID = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Steps of two, because a finished level leads to the next number: the first round uploads
        // for level 2 and goes on to 3, the second uses 4 and 5.
        levelID += 2;
        if (c.known) Add(levelID, "Bo", *c.known);
        nlohmann::json doc = EndingLevelScene(false);
        // Built without a server, so it sends no find of its own: no open
        // connection carries the upload out before the scene is replaced.
        engine::Settings::Replace({});
        ASSERT_TRUE(test.BuildScene(doc, "Level", levelID));
        Configure(server.Url(), SECRET);
        auto* ending = test.Find("Level")->GetComponent<LevelController>();
        if (c.known) {
            // No find was sent, so the known record is handed to the level as a reply would have
            // done. This is what turns the upload into a replace; 9.75 then beats 20.
            ending->SetGlobalTime(*c.known);
            ending->SetGlobalTimeAvailable();
        }
        ending->levelTime = c.run;
        // Add has logged its own "Time added" line in the second round. Without this the checks
        // for missing lines would find that one.
        Log::Clear();
        ending->EndLevelAndUploadRecordToServer();
        test.Frames(1);
        ASSERT_EQ(test.runtime().world.BuildIndex(), levelID + 1) << "the next level replaced it";
        WaitForReplies();
        EXPECT_FALSE(Log::Contains("Time added to SQL database."));
        EXPECT_FALSE(Log::Contains("Time replaced in SQL database."));

        // The only proof that the upload arrived: a fresh level asks the server and gets the new
        // holder and time.
        LevelController& after = FoundLevel(levelID);
        EXPECT_TRUE(after.GetIsGlobalTime());
        EXPECT_EQ(after.GetGlobalName(), "Ann Lee");
        EXPECT_EQ(after.GetGlobalTime(), c.run);
    }
}

// A server that accepts connections and never says a word.
class SilentServer {
public:
    std::string Url() const { return listener.Url(); }

private:
    LoopbackListener listener;
};

// The server answered when the level started and then stopped answering:
// the offered record is accepted, the upload hangs, and still the level
// ends and the next one loads; the upload ends at its time-out.
TEST(BestTimeClientSilentServer, HoldsNoLevelBack) {
    SilentServer silent;
    TestRuntime test;
    ResetClient();
    ASSERT_TRUE(test.LoadBuildList());
    engine::Http().SetTimeouts(500, 500);
    PlayerPrefsController::SetPlayerName("Ann");
    engine::Settings::Replace({});
    nlohmann::json doc = EndingLevelScene(true);
    ASSERT_TRUE(test.BuildScene(doc, "Level", 3));
    auto& panel = test.Find("Level")->AddComponent<FakeRecordPanel>();
    auto* lc = test.Find("Level")->GetComponent<LevelController>();
    Connector::isOnline = true;
    Configure(silent.Url(), SECRET);
    lc->levelTime = 30;
    lc->LevelComplete();
    test.Seconds(2.1);
    ASSERT_EQ(panel.shown, 1);
    lc->EndLevelAndUploadRecordToServer();
    EXPECT_EQ(engine::Http().ActiveCount(), 1u);
    test.Seconds(1.5);
    EXPECT_EQ(test.scene().BuildIndex(), 4) << "the next level loaded";
    EXPECT_TRUE(FinishTransfers(test, std::chrono::seconds(30))) << "the upload ended at its time-out";
    ResetClient();
    engine::Settings::Replace({});
}

// Without a server setting the game plays offline and sends nothing.
TEST(BestTimeClientOffline, NoServerSendsNothing) {
    TestRuntime test;
    engine::Settings::Replace({});
    ResetClient();
    LevelController& lc = Level(test, 1);
    Table::LoadTimes(lc);
    Connector::AddTime(1, "Ann", 12.5f, lc);
    // Building the level, loading the table and adding a time would each start a transfer if a
    // server were set. Checked before any further frame runs, so a short-lived one would be seen
    // too.
    EXPECT_EQ(engine::Http().ActiveCount(), 0u);
    test.Seconds(3.5);
    EXPECT_FALSE(Connector::isOnline);
    EXPECT_FALSE(Table::HasTable());
    EXPECT_TRUE(Log::Contains("Not connected to global time server!"));
}

TEST(BestTimeClientReplies, ParsedIntoCallbacksOrTreatedAsError) {
    enum class Outcome { Nothing, Off, Record };
    struct Case {
        const char* reply;
        bool story;
        Outcome outcome;
        bool connectionError;
    };
    const Case cases[] = {
        {"zero", false, Outcome::Off, false},
        {"zero", true, Outcome::Nothing, false},
        {"3,Ann Lee,12.5", false, Outcome::Record, false},
        {"3,Ann Lee,12.5", true, Outcome::Nothing, false},
        {"3,Ann Lee,12.5,more", false, Outcome::Record, false},
        {"error", false, Outcome::Nothing, true},
        {"3,Ann Lee", false, Outcome::Nothing, true},
        {"3,Ann Lee,fast", false, Outcome::Nothing, true},
        {"3,Ann Lee,12.5s", false, Outcome::Nothing, true},
        // A number that no run can beat is no record, so the player's own
        // time is still offered (a hostile server cannot hold it back).
        {"3,Ann Lee,-1", false, Outcome::Off, false},
        {"3,Ann Lee,0", false, Outcome::Off, false},
        {"3,Ann Lee, -0 ", false, Outcome::Off, false},
        {"3,Ann Lee,nan", false, Outcome::Off, false},
        {"3,Ann Lee,inf", false, Outcome::Off, false},
        {"3,Ann Lee,-inf", false, Outcome::Off, false},
        {"3,Ann Lee,1e999", false, Outcome::Off, false},
        {"3,Ann Lee,-1", true, Outcome::Nothing, false},
        {"", false, Outcome::Nothing, true},
        {"<html>Bad Gateway</html>", false, Outcome::Nothing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("reply \"") + c.reply + "\"" + (c.story ? " on a story level" : ""));
        TestRuntime test;
        engine::Settings::Replace({});
        ResetClient();
        LevelController& lc = Level(test, 3, c.story);
        lc.isGlobalTimeAvailable = true;
        lc.globalName = "before";
        lc.globalTime = 99;
        Log::Clear();

        Connector::phpOutput = c.reply;
        Connector::ProcessPHPOutput();

        EXPECT_EQ(Log::Contains("Connection Error!"), c.connectionError);
        EXPECT_EQ(lc.GetIsGlobalTime(), c.outcome != Outcome::Off);
        EXPECT_EQ(lc.GetGlobalName(), c.outcome == Outcome::Record ? "Ann Lee" : "before");
        EXPECT_EQ(lc.GetGlobalTime(), c.outcome == Outcome::Record ? 12.5f : 99.0f);
        const bool isRecordForm = std::string(c.reply) != "zero" && std::string(c.reply) != "error";
        EXPECT_EQ(Log::Contains(std::string("Output: ") + c.reply), isRecordForm);
    }
}

// A reply of up to the client's 64 KiB limit reaches the parsers; the log
// gets only its start.
TEST(BestTimeClientReplies, LongRepliesAreLoggedAsAShortExcerpt) {
    TestRuntime test;
    engine::Settings::Replace({});
    ResetClient();
    Level(test, 3);
    const std::string filler(60000, 'x');
    const std::string table = [] {
        std::string rows;
        // Each row is "level-name-time;", for example "1-Ann Lee-12.5;" with 15 bytes. Reaching
        // 60000 bytes takes about 3400 rows, so the joined names alone come to some 27000 bytes.
        for (int level = 1; rows.size() < 60000; ++level) rows += std::to_string(level) + "-Ann Lee-12.5;";
        return rows;
    }();
    Log::Clear();
    Connector::phpOutput = "3,Ann Lee," + filler;
    Connector::ProcessPHPOutput();
    Table::OperatePHPString(table);
    ASSERT_TRUE(LogHas("Output: 3,Ann Lee,xxx"));
    ASSERT_TRUE(LogHas("Names: Ann Lee;Ann Lee;"));
    // The prefix and the excerpt together must stay within this bound, for the record reply as
    // well as for the lists of the table.
    for (const auto& line : Log::Lines()) EXPECT_LE(line.size(), 2100u) << line.substr(0, 40);
    ResetClient();
}

TEST(BestTimeClientWire, TimeTextHasAtMostSevenSignificantDigits) {
    const std::pair<float, const char*> cases[] = {
        {7.5f, "7.5"},       {10.0f, "10"},           {12.345678f, "12.34568"},      {0.1f, "0.1"},
        {100.0f, "100"},     {1234567.0f, "1234567"}, {12345678.0f, "1.234568E+07"}, {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
    };
    for (const auto& [time, text] : cases) EXPECT_EQ(common::TimeText::WireText(time), text) << time;
}

TEST(BestTimeClientWire, DigestOfEmptyTextIsTheStandardOne) { EXPECT_EQ(common::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e"); }

}  // namespace
