// A kill -9 of blockfall-server in the middle of a burst of grouped writes:
// every write it acknowledged is in the database afterwards.
#include "GameRequests.h"
#include "PostgresRecordStore.h"
#include "ScratchPostgres.h"
#include "ServerProcess.h"
#include "SqliteRecordStore.h"
#include "support/TempDirectory.h"

#include "engine/net/Http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace blockfall::server::test {
namespace {

const std::string SECRET = "crash test secret";

enum class Backend { Sqlite, Postgres };

class CrashTest : public testing::TestWithParam<Backend> {};

// Keeps a window of writes open against a real server process, kills it once enough are
// acknowledged, then opens the database directly and compares it with what was acknowledged.
TEST_P(CrashTest, KillDuringWriteBurstLosesNoAcknowledgedRecord) {
    TempDirectory directory;
    std::optional<ScratchPostgres> postgres;
    std::string database = directory.File("records.sqlite");
    if (GetParam() == Backend::Postgres) {
        if (!ScratchPostgres::IsConfigured()) GTEST_SKIP() << ScratchPostgres::URL_VARIABLE << " not set";
        postgres.emplace();
        database = postgres->Url();
    }
    ServerProcess server(directory, {database, SECRET});
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << "the server did not start";
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/zarvel/replace_time.php?";

    // Each level gets ever better times, so every write is a real change.
    constexpr int LEVELS = 40;
    // Fewer than LEVELS, so a window of consecutive sends holds each level at most once.
    constexpr int IN_FLIGHT = 24;
    constexpr int ACKNOWLEDGED_BEFORE_KILL = 150;
    engine::HttpClient client;
    struct Sent {
        std::shared_ptr<engine::HttpRequest> request;
        int level;
        float time;
    };
    std::vector<Sent> inFlight;
    std::map<int, float> acknowledged;  // level -> best time the server said it stored
    int sent = 0;
    int acknowledgedCount = 0;
    bool killed = false;
    int unansweredAtKill = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // After the kill the loop goes on until the remaining requests have ended, so that
    // acknowledgements already on their way are still counted. The deadline turns a hang into a
    // failure of the assertions below.
    while ((!killed || !inFlight.empty()) && std::chrono::steady_clock::now() < giveUp) {
        while (!killed && static_cast<int>(inFlight.size()) < IN_FLIGHT) {
            // Levels run from 1 to 40 and start again, while the time drops by one with each send:
            // level 1 gets 10000, then 9960, then 9920.
            const int level = 1 + sent % LEVELS;
            const float time = 10000.0f - static_cast<float>(sent);
            char timeText[32];
            std::snprintf(timeText, sizeof timeText, "%.7g", time);
            inFlight.push_back(
                {client.PostForm(url, SubmitFields(level, "P" + std::to_string(sent), timeText, SECRET)), level, time});
            ++sent;
        }
        client.Poll();
        // Killed while writes are out: a batch may have answered every
        // request at once, and then the next ones are sent first.
        const auto unanswered =
            std::count_if(inFlight.begin(), inFlight.end(), [](const Sent& s) { return !s.request->IsDone(); });
        if (!killed && acknowledgedCount >= ACKNOWLEDGED_BEFORE_KILL && unanswered > 0) {
            unansweredAtKill = static_cast<int>(unanswered);
            server.Kill();
            killed = true;
        }
        // Every finished request leaves the window, but only a clean "ok" is recorded. A request
        // cut off by the kill promises nothing, as its write may or may not have been stored.
        std::erase_if(inFlight, [&](const Sent& s) {
            if (!s.request->IsDone()) return false;
            if (s.request->Error().empty() && s.request->Text() == "ok") {
                auto [entry, fresh] = acknowledged.try_emplace(s.level, s.time);
                // Answers for one level can arrive in a different order from the sends, so the
                // lowest acknowledged time is kept rather than the latest.
                if (!fresh) entry->second = std::min(entry->second, s.time);
                ++acknowledgedCount;
            }
            return true;
        });
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(killed) << "the burst never reached " << ACKNOWLEDGED_BEFORE_KILL << " acknowledgements";
    ASSERT_TRUE(inFlight.empty());
    EXPECT_GT(unansweredAtKill, 0) << "the kill came between writes, not during them";

    // The store is opened without the server, so only what reached the database before the kill
    // can be found.
    std::unique_ptr<RecordStore> store;
    if (postgres) {
        store = std::make_unique<PostgresRecordStore>(database, 1);
    } else {
        store = std::make_unique<SqliteRecordStore>(database);
    }
    for (const auto& [level, time] : acknowledged) {
        const auto record = store->Find(level);
        ASSERT_TRUE(record.has_value()) << "level " << level << " lost";
        // The stored time may be better than the acknowledged one: with 9960 acknowledged, a write
        // of 9920 may have been stored just before the kill cut off its reply.
        EXPECT_LE(record->time, time) << "level " << level << " lost an acknowledged time";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CrashTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace blockfall::server::test
