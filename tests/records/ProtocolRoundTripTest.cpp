// The game's best-time client against the server's own readers: a request
// built by the game's code is parsed and checked by the server's, so a
// change on either side that the other does not share fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "BestTimeService.h"
#include "FormFields.h"
#include "PlayerName.h"
#include "RecordDigest.h"
#include "SharedSecret.h"
#include "common/BestTimeRequests.h"
#include "common/RunField.h"
#include "common/TimeText.h"
#include "common/UrlText.h"
#include "engine/net/Settings.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/LoadFullSQRTable.h"
#include "support/AnsweringServer.h"
#include "support/BestTimeClient.h"
#include "support/TestRuntime.h"

namespace {

using blockfall::server::FormFields;
using blockfall::server::SharedSecret;

// Not plain ASCII, with characters the form encoding itself uses.
const std::string SECRET = "round trip & back=1+1 %20 ключ";

// The path the server matches of a request line "POST /path?query HTTP/1.1".
std::string PathOf(const std::string& requestLine) {
    const size_t start = requestLine.find(' ') + 1;
    return std::string(common::PathOf(requestLine.substr(start, requestLine.rfind(' ') - start)));
}

// The paths a test server was asked for, as the server matches them.
struct Seen {
    std::mutex mutex;
    std::vector<std::string> paths;
    void Add(const std::string& requestLine) {
        std::lock_guard<std::mutex> lock(mutex);
        paths.push_back(PathOf(requestLine));
    }
    bool Has(std::string_view path) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    }
};

SharedSecret ServerSecret() {
    auto secret = SharedSecret::FromText(SECRET);
    EXPECT_TRUE(secret);
    return std::move(*secret);
}

}  // namespace

TEST(ProtocolRoundTrip, TheServerReadsTheRecordTheGameSends) {
    const std::string run =
        "blockfall-replay 1\nscene 3\nseed 1\nscene-hash 00ff\nrules 1\n0.016666668 h=1 v=0\nend scene 3 loads 1\n";
    struct Case {
        int level;
        std::string name;
        float time;
        std::string run;
        bool replace;
    } cases[] = {
        {3, "Ann Lee", 12.5f, run, false},
        {50, "Zoë & Co=1+2 %41", 0.016666668f, run, true},
        {1, "Ада", 1.234568e7f, "", false},
        {7, "x", 59.99999f, "", true},
    };
    const SharedSecret secret = ServerSecret();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        AnsweringServer server([&seen](const std::string& line) {
            seen.Add(line);
            return std::make_pair(200, std::string("ok"));
        });
        TestRuntime test;
        ASSERT_TRUE(test.LoadBuildList());
        UseBestTimeServer(server.Url(), SECRET);
        LevelController& level = BareLevel(test, c.level);
        auto request = c.replace ? GlobalBestTimeConnector::ReplaceTime(c.level, c.name, c.time, level, c.run)
                                 : GlobalBestTimeConnector::AddTime(c.level, c.name, c.time, level, c.run);
        ASSERT_TRUE(request);
        ASSERT_TRUE(FinishTransfers(test));
        // The level's own find at its start goes there too.
        EXPECT_TRUE(seen.Has(c.replace ? blockfall::server::BestTimeService::REPLACE_PATH
                                       : blockfall::server::BestTimeService::ADD_PATH));

        const auto form = FormFields::Parse(server.LastBodyWith(common::NAME_FIELD));
        ASSERT_TRUE(form) << "the server takes the body as a form";
        const std::string* levelPost = form->Get(common::LEVEL_FIELD);
        const std::string* namePost = form->Get(common::NAME_FIELD);
        const std::string* timePost = form->Get(common::TIME_FIELD);
        const std::string* hashPost = form->Get(common::HASH_FIELD);
        ASSERT_TRUE(levelPost && namePost && timePost && hashPost);
        EXPECT_EQ(*levelPost, std::to_string(c.level));
        EXPECT_EQ(common::UrlUnescapeStrict(*namePost), c.name);
        const char* reason = nullptr;
        EXPECT_TRUE(blockfall::server::PlayerName::IsValid(c.name, reason)) << reason;
        // Seven significant digits travel: the server's time is the game's to within them.
        const auto time = common::TimeText::ParseWire(*timePost);
        ASSERT_TRUE(time) << *timePost;
        EXPECT_NEAR(*time, c.time, c.time * 1e-6f) << *timePost;
        EXPECT_TRUE(secret.Signs(common::RecordSignedText(*namePost, *timePost), *hashPost));
        // The digest the server files a stored record under, from its name
        // and time as stored, is the one the game sent.
        blockfall::server::Record record;
        record.level = c.level;
        record.name = c.name;
        record.time = *time;
        EXPECT_EQ(blockfall::server::RecordDigest::Of(secret, record),
                  blockfall::server::RecordDigest::Of(secret, *namePost, *timePost));

        const std::string* runPost = form->Get(common::RUN_FIELD);
        const std::string* runHashPost = form->Get(common::RUN_HASH_FIELD);
        ASSERT_EQ(runPost != nullptr, !c.run.empty());
        ASSERT_EQ(runHashPost != nullptr, !c.run.empty());
        if (c.run.empty()) continue;
        const auto decoded = common::RunField::Decode(*runPost);
        ASSERT_TRUE(decoded) << "the run field decodes within the server's caps";
        EXPECT_EQ(decoded->text, c.run);
        EXPECT_TRUE(secret.Signs(common::RunSignedText(*levelPost, *namePost, *timePost, *runPost), *runHashPost));
        EXPECT_FALSE(secret.Signs(common::RunSignedText(*levelPost, *namePost, *timePost, *runPost + "x"), *runHashPost))
            << "the run digest covers the run";
    }
    engine::Settings::Replace({});
}

TEST(ProtocolRoundTrip, TheServerTakesTheGamesFindAndTableDigests) {
    const SharedSecret secret = ServerSecret();
    Seen seen;
    AnsweringServer server([&seen](const std::string& line) {
        seen.Add(line);
        return std::make_pair(200, std::string("zero"));
    });
    TestRuntime test;
    ASSERT_TRUE(test.LoadBuildList());
    UseBestTimeServer(server.Url(), SECRET);
    LevelController& level = BareLevel(test, 12);
    GlobalBestTimeConnector::FindTime(12, level);
    ASSERT_TRUE(FinishTransfers(test));
    LoadFullSQRTable::LoadTimes(level);
    ASSERT_TRUE(FinishTransfers(test));

    const auto find = FormFields::Parse(server.LastBodyWith(common::LEVEL_FIELD));
    ASSERT_TRUE(find);
    ASSERT_TRUE(find->Get(common::LEVEL_FIELD) && find->Get(common::HASH_FIELD));
    EXPECT_EQ(*find->Get(common::LEVEL_FIELD), "12");
    EXPECT_TRUE(secret.Signs(common::FindSignedText(*find->Get(common::LEVEL_FIELD)), *find->Get(common::HASH_FIELD)));

    // The table's body is the last one with a digest (the verified list is a GET).
    const auto table = FormFields::Parse(server.LastBodyWith(common::HASH_FIELD));
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->Get(common::HASH_FIELD));
    EXPECT_FALSE(table->Get(common::LEVEL_FIELD));
    EXPECT_TRUE(secret.SignsTable(*table->Get(common::HASH_FIELD)));

    using blockfall::server::BestTimeService;
    for (std::string_view path : {BestTimeService::FIND_PATH, BestTimeService::READ_PATH, BestTimeService::VERIFIED_PATH})
        EXPECT_TRUE(seen.Has(path)) << path;
    engine::Settings::Replace({});
}
