// The record upload with its proof: the run travels compressed beside the
// record with a digest of its own, and the player is told what the server
// made of it, whatever the server answers.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "BestTimeServer.h"
#include "engine/core/Compression.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/Canvas.h"
#include "engine/net/Http.h"
#include "engine/net/Settings.h"
#include "engine/net/UrlText.h"
#include "levels/LevelController.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/MD5.h"
#include "records/PlayerPrefsController.h"
#include "records/UploadStatus.h"
#include "support/AnsweringServer.h"
#include "support/Loopback.h"
#include "support/TestRuntime.h"

namespace {

const std::string SECRET = "proof secret";

// The form fields of a body, unescaped.
std::map<std::string, std::string> Fields(const std::string& body) {
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < body.size()) {
        size_t amp = body.find('&', at);
        std::string pair = body.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = pair.find('=');
        out[engine::UrlUnescape(pair.substr(0, eq))] = engine::UrlUnescape(pair.substr(eq + 1));
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return out;
}

LevelController& Level(TestRuntime& test, int levelID) {
    nlohmann::json doc = {{"objects", {{{"name", "Level"}, {"components", {{{"type", "LevelController"}}}}}}}};
    EXPECT_TRUE(test.BuildScene(doc, "Level", levelID));
    return *test.Find("Level")->GetComponent<LevelController>();
}

void Configure(const std::string& url) {
    engine::Settings settings;
    settings.server = url;
    settings.secret = SECRET;
    engine::Settings::Replace(settings);
}

// Frames until the upload's answer is shown (bounded only for a broken run).
std::string Answer(TestRuntime& test, UploadStatus& status) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (status.ShownMessage() == UploadStatus::SENDING_MESSAGE && std::chrono::steady_clock::now() < giveUp) {
        test.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status.ShownMessage();
}

}  // namespace

TEST(UploadProof, TheRunTravelsWithItsOwnDigest) {
    AnsweringServer server(200, "ok verified");
    TestRuntime test;
    ASSERT_TRUE(test.LoadBuildList());
    Configure(server.Url());
    const std::string run =
        "blockfall-replay 1\nscene 3\nseed 1\nscene-hash 00ff\nrules 1\n0.016666668 h=1 v=0\nend scene 3 loads 1\n";
    struct Case {
        const char* what;
        std::string run;
        bool sent;
    } cases[] = {
        {"a run", run, true},
        {"no run", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = GlobalBestTimeConnector::AddTime(3, "Ann Lee", 12.5f, Level(test, 3), c.run);
        ASSERT_TRUE(request);
        while (!request->IsDone()) test.Frames(1);
        auto fields = Fields(server.LastBodyWith("namePost"));
        const std::string name = engine::UrlEscape("Ann Lee");
        EXPECT_EQ(fields["hashPost"], MD5::Md5Sum(name + "12.5" + SECRET)) << "the record's digest is as before";
        ASSERT_EQ(fields.count("runPost"), c.sent ? 1u : 0u);
        EXPECT_EQ(fields.count("runHashPost"), c.sent ? 1u : 0u);
        if (!c.sent) continue;
        auto compressed = engine::Base64Decode(fields["runPost"]);
        ASSERT_TRUE(compressed);
        EXPECT_EQ(engine::ZlibDecompress(*compressed, 1 << 20).value_or(""), c.run);
        // Level, name, time and run apart: none can slide into another.
        EXPECT_EQ(fields["runHashPost"], MD5::Md5Sum("3\n" + name + "\n12.5\n" + fields["runPost"] + SECRET));
    }
    engine::Settings::Replace({});
}

TEST(UploadProof, ThePlayerLearnsWhatBecameOfTheUpload) {
    struct Case {
        int status;
        const char* body;
        const char* message;
    } cases[] = {
        {200, "ok verified", "records.upload.verified"},
        {200, "ok", "records.upload.unverified"},
        {200, "kept", "records.upload.kept"},
        {422, "refused: wrong-time", "records.upload.refused.wrong-time"},
        {422, "refused: not-completed: the level reloaded", "records.upload.refused.not-completed"},
        {422, "refused: level-changed", "records.upload.refused.level-changed"},
        {422, "refused: rules-changed", "records.upload.refused.rules-changed"},
        {422, "refused: wrong-level", "records.upload.refused.wrong-level"},
        {400, "refused: bad-run", "records.upload.refused.bad-run"},
        {403, "refused: run-required", "records.upload.refused.run-required"},
        {422, "refused: something-new", "records.upload.refused"},
        {503, "busy", "records.upload.busy"},
        {500, "error", "records.panel.failed"},
        {200, "what?", "records.panel.failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        AnsweringServer server(c.status, c.body);
        TestRuntime test;
        ASSERT_TRUE(test.LoadBuildList());
        Configure(server.Url());
        auto request = GlobalBestTimeConnector::ReplaceTime(4, "Bo", 9.5f, Level(test, 4), "run");
        UploadStatus* status = UploadStatus::Show(request);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->ShownMessage(), UploadStatus::SENDING_MESSAGE);
        EXPECT_EQ(Answer(test, *status), c.message);
    }
    engine::Settings::Replace({});
}

// The answer comes after the level has ended: the display outlives the load
// of the next level, and then goes; without a connection it says so.
TEST(UploadProof, TheAnswerOutlivesTheLevelThatSentIt) {
    TestRuntime test;
    ASSERT_TRUE(test.LoadBuildList());
    // A port nobody listens on.
    Configure("http://127.0.0.1:9");
    auto request = GlobalBestTimeConnector::AddTime(2, "Cy", 30.0f, Level(test, 2), "run");
    UploadStatus* status = UploadStatus::Show(request);
    ASSERT_TRUE(status);
    engine::Ref<UploadStatus> kept(status);
    test.runtime().scenes->LoadScene(3);
    test.Frames(2);
    ASSERT_EQ(test.scene().BuildIndex(), 3);
    ASSERT_TRUE(kept) << "kept across the load";
    EXPECT_EQ(Answer(test, *kept), "records.upload.offline");
    test.Seconds(status->showSeconds + 0.5);
    EXPECT_FALSE(kept) << "gone once read";
    engine::Settings::Replace({});
}

// An upload that found no connection offers to send the same record and
// run again, by keyboard (Enter on the selected button) or by a tap; the
// retry reaches the server, which stores the record, and the answer says so.
TEST(UploadProof, NoConnectionOffersToSendTheSameRecordAgain) {
    BestTimeServer server(SECRET);
    ASSERT_TRUE(server.Start());
    for (bool byTouch : {false, true}) {
        SCOPED_TRACE(byTouch ? "a tap" : "Enter");
        const LoopbackListener refusing(LoopbackListener::Mode::Refuse);
        TestRuntime test;
        ASSERT_TRUE(test.LoadBuildList());
        Configure(refusing.Url());
        PlayerPrefsController::SetPlayerName(byTouch ? "Tap" : "Key");
        LevelController& lc = Level(test, byTouch ? 4 : 3);
        lc.SetSceneActive();
        test.Seconds(1);
        lc.EndLevelAndUploadRecordToServer();
        UploadStatus* status = test.scene().FindObjectOfType<UploadStatus>();
        ASSERT_TRUE(status);
        EXPECT_EQ(Answer(test, *status), "records.upload.offline");
        ASSERT_TRUE(status->RetryOffered());

        Configure(server.Url());  // the connection is back
        test.Frames(1);
        engine::InputFrame press;
        if (byTouch) press.touches = {engine::Canvas::CanvasToWindow({1920 / 2.0f + 800 - 14 - 150, 110 + 55})};
        else press.buttons = {"Submit"};
        test.Frames(1, press);
        test.Frames(1);
        EXPECT_FALSE(status->RetryOffered());
        const std::string answer = Answer(test, *status);
        EXPECT_TRUE(answer == "records.upload.unverified" || answer == "records.upload.verified") << answer;

        // The server now holds the record: a find for the level names its holder.
        LevelController& next = Level(test, byTouch ? 4 : 3);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!next.GetIsGlobalTime() && std::chrono::steady_clock::now() < giveUp) {
            test.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(next.GetGlobalName(), byTouch ? "Tap" : "Key");
    }
    engine::Settings::Replace({});
}
