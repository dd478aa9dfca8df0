// The record upload with its proof: the run travels compressed beside the
// record with a digest of its own, and the player is told what the server
// made of it, whatever the server answers.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "BestTimeServer.h"
#include "common/Compression.h"
#include "common/Md5.h"
#include "common/UrlText.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/UiSystem.h"
#include "engine/net/Http.h"
#include "engine/net/Settings.h"
#include "levels/LevelController.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/PlayerPrefsController.h"
#include "records/UploadStatus.h"
#include "support/AnsweringServer.h"
#include "support/BestTimeClient.h"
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
        out[common::UrlUnescape(pair.substr(0, eq))] = common::UrlUnescape(pair.substr(eq + 1));
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return out;
}

LevelController& Level(TestRuntime& test, int levelID) { return BareLevel(test, levelID); }

void Configure(const std::string& url) { UseBestTimeServer(url, SECRET); }

// Frames until the upload's answer is shown (bounded only for a broken run).
std::string Answer(TestRuntime& test, UploadStatus& status) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // If time runs out, the sending message is returned, so the caller's comparison fails instead
    // of the test hanging.
    while (status.ShownMessage() == UploadStatus::SENDING_MESSAGE && std::chrono::steady_clock::now() < giveUp) {
        test.Frames(1);
        // The answer comes over a real connection, so real time has to pass between the frames.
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
        const std::string name = common::UrlEscape("Ann Lee");
        EXPECT_EQ(fields["hashPost"], common::Md5Hex(name + "12.5" + SECRET)) << "the record's digest is as before";
        ASSERT_EQ(fields.count("runPost"), c.sent ? 1u : 0u);
        EXPECT_EQ(fields.count("runHashPost"), c.sent ? 1u : 0u);
        if (!c.sent) continue;
        auto compressed = common::Base64Decode(fields["runPost"]);
        ASSERT_TRUE(compressed);
        EXPECT_EQ(common::ZlibDecompress(*compressed, 1 << 20).value_or(""), c.run);
        // Level, name, time and run apart: none can slide into another.
        EXPECT_EQ(fields["runHashPost"], common::Md5Hex("3\n" + name + "\n12.5\n" + fields["runPost"] + SECRET));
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
        {422, "refused: other-build: the run was played on box2d-2.4.0, this build has box2d-2.4.1",
         "records.upload.refused.other-build"},
        {422, "refused: wrong-level", "records.upload.refused.wrong-level"},
        {422, "refused: wrong-path: frame 12 has at=9.000,1.000", "records.upload.refused.wrong-path"},
        {422, "refused: impossible-run", "records.upload.refused.impossible-run"},
        {400, "refused: bad-run", "records.upload.refused.bad-run"},
        {403, "refused: run-required", "records.upload.refused.run-required"},
        {409, "refused: replayed", "records.upload.refused.replayed"},
        {422, "refused: duplicate", "records.upload.refused.duplicate"},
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
    // The reference turns false once the object is destroyed, which lets the test ask about the
    // display after it may have gone.
    engine::Ref<UploadStatus> kept(status);
    test.runtime().scenes->LoadScene(3);
    test.Frames(2);
    // Without this check a load that never took place would let the next assertion pass for the
    // wrong reason.
    ASSERT_EQ(test.scene().BuildIndex(), 3);
    ASSERT_TRUE(kept) << "kept across the load";
    EXPECT_EQ(Answer(test, *kept), "records.upload.offline");
    // showSeconds is read before the frames run, while the object still exists; the extra half
    // second carries the test past the end of the display time.
    test.Seconds(status->showSeconds + 0.5);
    EXPECT_FALSE(kept) << "gone once read";
    engine::Settings::Replace({});
}

// An upload that found no connection offers to send the same record and
// run again: keys and pads through the pause panel's "Try again" over the
// next level, touch by a tap on the outcome's own button. The retry reaches
// the server, which stores the record, and the answer says so.
TEST(UploadProof, NoConnectionOffersToSendTheSameRecordAgain) {
    BestTimeServer server(SECRET);
    ASSERT_TRUE(server.Start());
    auto keys = [](std::string key) { return engine::DeviceState{{std::move(key)}, {}, {}}; };
    auto pad = [](std::string button) { return engine::DeviceState{{}, {std::move(button)}, {}}; };
    struct Case {
        const char* what;
        const char* name;
        int level;                                 // each its own: the server keeps the first record of a level
        std::vector<engine::DeviceState> presses;  // one frame each, idle frames between; none: a tap
    } cases[] = {
        {"keys: Escape, Up, Enter", "Key", 3, {keys("Escape"), keys("Up"), keys("Return")}},
        {"a pad: Start, up, A", "Pad", 5, {pad("start"), pad("dpup"), pad("a")}},
        {"a tap on the outcome", "Tap", 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoopbackListener refusing(LoopbackListener::Mode::Refuse);
        TestRuntime test;
        ASSERT_TRUE(test.LoadBuildList());
        Configure(refusing.Url());
        PlayerPrefsController::SetPlayerName(c.name);
        LevelController& lc = Level(test, c.level);
        lc.SetSceneActive();
        test.Seconds(1);
        lc.EndLevelAndUploadRecordToServer();
        UploadStatus* status = test.scene().FindObjectOfType<UploadStatus>();
        ASSERT_TRUE(status);
        engine::Ref<UploadStatus> kept(status);
        EXPECT_EQ(Answer(test, *status), "records.upload.offline");
        ASSERT_TRUE(status->RetryOffered());

        // Over the next level, the connection back.
        Configure(server.Url());
        test.runtime().scenes->LoadScene(4);
        test.Frames(2);
        ASSERT_EQ(test.scene().BuildIndex(), 4);
        ASSERT_TRUE(kept);
        const engine::InputBindings bindings = engine::InputBindings::Defaults();
        std::vector<engine::InputFrame> presses;
        for (const engine::DeviceState& press : c.presses) presses.push_back(engine::FrameOf(bindings, press));
        if (presses.empty()) {
            engine::InputFrame tap;
            tap.touches = {engine::Canvas::CanvasToWindow({1920 / 2.0f + 800 - 14 - 150, 110 + 55})};
            presses.push_back(tap);
        }
        for (const engine::InputFrame& press : presses) {
            test.Frames(1, press);
            test.Frames(10);
        }
        EXPECT_FALSE(status->RetryOffered());
        EXPECT_EQ(engine::CurrentTime().timeScale, 1) << "the pause closed";
        const std::string answer = Answer(test, *status);
        EXPECT_TRUE(answer == "records.upload.unverified" || answer == "records.upload.verified") << answer;

        // The server now holds the record: a find for the level names its holder.
        LevelController& next = Level(test, c.level);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!next.GetIsGlobalTime() && std::chrono::steady_clock::now() < giveUp) {
            test.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(next.GetGlobalName(), c.name);
    }
    engine::Settings::Replace({});
}

// The outcome's offer takes no play input: over a level being played a
// pad's A (also Submit) punches, Enter does nothing, and nothing is sent.
TEST(UploadProof, ARetryOfferedOverALevelLeavesThePadsAToThePunch) {
    const LoopbackListener refusing(LoopbackListener::Mode::Refuse);
    TestRuntime test;
    ASSERT_TRUE(test.LoadBuildList());
    Configure(refusing.Url());
    int resent = 0;
    UploadStatus* status = UploadStatus::Show(GlobalBestTimeConnector::AddTime(2, "Di", 20.0f, Level(test, 2), "run"),
                                              [&resent](engine::Behaviour&) {
                                                  ++resent;
                                                  return std::shared_ptr<engine::HttpRequest>();
                                              });
    ASSERT_TRUE(status);
    EXPECT_EQ(Answer(test, *status), "records.upload.offline");

    // Level 1: walk onto the breakable cell at x = 7 and punch down with the pad.
    test.runtime().scenes->LoadScene(1);
    test.Frames(1);
    ASSERT_EQ(test.scene().BuildIndex(), 1);
    const engine::InputBindings bindings = engine::InputBindings::Defaults();
    auto pad = [&](std::vector<std::string> held) { return engine::FrameOf(bindings, {{}, std::move(held), {}}); };
    test.Frames(30, pad({}));
    test.Frames(150, pad({"dpright"}));
    test.Frames(6, engine::FrameOf(bindings, {{"Return"}, {}, {}}));
    ASSERT_TRUE(status->RetryOffered());
    test.Frames(30, pad({"a", "dpdown"}));
    EXPECT_EQ(test.Find("Grid/Breakable Block 7,4"), nullptr) << "the punch broke the floor";
    EXPECT_EQ(resent, 0);
    EXPECT_TRUE(status->RetryOffered());
    EXPECT_EQ(engine::Ui().Selected(), nullptr) << "no selection over the level";
    engine::Settings::Replace({});
}
