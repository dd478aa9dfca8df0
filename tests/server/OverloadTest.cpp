// The server under pressure: a write queue that is full, clients that send
// half a request and stop, more connections than it will hold, and (with
// the real binary) no file descriptors left.
#include "BestTimeService.h"
#include "GameRequests.h"
#include "GatedStore.h"
#include "HttpServer.h"
#include "RawClient.h"
#include "ServerProcess.h"
#include "support/TempDirectory.h"

#include "engine/net/Http.h"
#include "engine/net/UrlText.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace blockfall::server::test {
namespace {

const std::string SECRET = "overload secret";
constexpr const char* FIND = "/zarvel/find_time.php?";
constexpr const char* ADD = "/zarvel/add_time.php?";
const std::string FIND_REQUEST = [] {
    const std::string body = engine::FormEncode(FindFields(1, SECRET));
    return "POST /zarvel/find_time.php? HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}();

// Finds until one is served: places freed by clients that left come back
// once the server has seen them go (a guard against a hang, not a speed
// check).
std::shared_ptr<engine::HttpRequest> FindUntilServed(engine::HttpClient& client, const std::string& url) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        auto find = client.PostForm(url, FindFields(1, SECRET));
        WaitFor(client, find);
        if (find->Status() == 200 || std::chrono::steady_clock::now() > giveUp) return find;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class OverloadTest : public testing::Test {
protected:
    // One event loop: anything that blocked it would stall every client.
    void Start(HttpServer::Limits limits, std::size_t writeQueue = BestTimeService::DEFAULT_WRITE_QUEUE) {
        service.emplace(store, *SharedSecret::FromText(SECRET), 50, 1, log, writeQueue);
        server.emplace(*service, log, "127.0.0.1", 0, 1, limits);
        server->Start();
        base = "http://127.0.0.1:" + std::to_string(server->Port());
    }

    void TearDown() override {
        store.Open();
        if (server) server->Stop();
        if (service) service->Stop();
    }

    std::shared_ptr<engine::HttpRequest> Send(const char* path, const Fields& fields) {
        return client.PostForm(base + path, fields);
    }

    // Lets the client's transfers run until done() holds (a generous guard
    // against a hang, not a speed check).
    template <typename Condition>
    void PollUntil(Condition done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "gave up waiting";
    }

    std::shared_ptr<engine::HttpRequest> Post(const char* path, const Fields& fields) {
        auto request = Send(path, fields);
        WaitFor(client, request);
        return request;
    }

    GatedStore store;
    ServerLog log{-1};
    std::optional<BestTimeService> service;
    std::optional<HttpServer> server;
    engine::HttpClient client;
    std::string base;
};

TEST_F(OverloadTest, AFullWriteQueueAnswers503AndFindsGoOn) {
    Start({}, 1);
    ASSERT_EQ(Post(ADD, SubmitFields(1, "Ann", "20", SECRET))->Text(), "ok");
    store.Close();  // The disk stalls.
    auto syncing = Send(ADD, SubmitFields(1, "Bob", "15", SECRET));
    PollUntil([&] { return store.IsBatchAtGate(); });
    // Room for one more: of two more writes, whichever comes second is
    // refused at once while the other waits its turn.
    std::shared_ptr<engine::HttpRequest> twoMore[] = {Send(ADD, SubmitFields(2, "Cid", "9", SECRET)),
                                                      Send(ADD, SubmitFields(3, "Dee", "9", SECRET))};
    PollUntil([&] { return twoMore[0]->IsDone() || twoMore[1]->IsDone(); });
    const bool firstRefused = twoMore[0]->IsDone();
    auto refused = twoMore[firstRefused ? 0 : 1];
    auto queued = twoMore[firstRefused ? 1 : 0];
    ASSERT_TRUE(refused->IsDone());
    EXPECT_EQ(refused->Status(), 503);
    EXPECT_EQ(refused->Text(), "error");
    EXPECT_FALSE(syncing->IsDone());
    EXPECT_FALSE(queued->IsDone());

    // Finds are answered from memory meanwhile, with what is durable.
    const auto find = Post(FIND, FindFields(1, SECRET));
    EXPECT_EQ(find->Status(), 200);
    EXPECT_EQ(engine::UrlUnescape(find->Text()), "1,Ann,20");

    store.Open();
    WaitFor(client, syncing);
    WaitFor(client, queued);
    EXPECT_EQ(syncing->Text(), "ok");
    EXPECT_EQ(queued->Text(), "ok");
    EXPECT_FALSE(store.Find(firstRefused ? 2 : 3).has_value());
    EXPECT_EQ(engine::UrlUnescape(Post(FIND, FindFields(1, SECRET))->Text()), "1,Bob,15");
}

TEST_F(OverloadTest, HalfSentRequestsDelayNobodyAndAreClosedAfterTheHeadTimeout) {
    HttpServer::Limits limits;
    limits.headTimeout = std::chrono::seconds(3);
    Start(limits);
    const std::string halves[] = {
        "",                                               // connects, sends nothing
        "POST /zarvel/find_time.php? HT",                 // half a request line
        "POST /zarvel/find_time.php? HTTP/1.1\r\nHost",   // half the head
        FIND_REQUEST.substr(0, FIND_REQUEST.size() - 3),  // the head, part of the body
    };
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (const std::string& half : halves) {
        stalled.push_back(std::make_unique<RawClient>(server->Port()));
        ASSERT_TRUE(stalled.back()->Connected());
        stalled.back()->Send(half);
    }
    // Whole requests on the same one loop are answered at once.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(FIND, FindFields(1, SECRET))->Text(), "zero");
    RawClient whole(server->Port());
    whole.Send(FIND_REQUEST);
    bool closed = false;
    EXPECT_EQ(whole.Read(std::chrono::seconds(30), closed, "\r\n\r\nzero").substr(0, 15), "HTTP/1.1 200 OK");

    // ...well before the stalled ones time out.
    for (auto& raw : stalled) {
        raw->Read(std::chrono::milliseconds(0), closed);
        EXPECT_FALSE(closed) << "closed before the head timeout";
    }
    for (std::size_t i = 0; i < stalled.size(); ++i) {
        SCOPED_TRACE(halves[i]);
        const std::string reply = stalled[i]->Read(std::chrono::seconds(30), closed);
        EXPECT_TRUE(closed) << "still open well after the head timeout";
        EXPECT_EQ(reply, "");
    }
}

TEST_F(OverloadTest, ConnectionsPastTheLimitsHear503AndFreedPlacesAreReused) {
    HttpServer::Limits limits;
    limits.maxConnections = 5;
    limits.maxPerClient = 3;
    Start(limits);
    std::vector<std::unique_ptr<RawClient>> held;
    const struct {
        const char* from;
        bool served;
    } steps[] = {
        {"127.0.0.2", true},  {"127.0.0.2", true}, {"127.0.0.2", true},  {"127.0.0.2", false},  // a fourth from one address
        {"127.0.0.3", true},  {"127.0.0.3", true}, {"127.0.0.3", false},                        // five in all
        {"127.0.0.1", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.from);
        auto raw = std::make_unique<RawClient>(server->Port(), step.from);
        ASSERT_TRUE(raw->Connected());
        raw->Send(FIND_REQUEST);
        bool closed = false;
        // A served find ends with its body (the connection stays open); a
        // refusal ends with the close.
        const std::string reply = raw->Read(std::chrono::seconds(30), closed, step.served ? "\r\n\r\nzero" : "");
        if (step.served) {
            // Keep-alive: the reply comes and the connection stays.
            EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK");
            EXPECT_FALSE(closed);
            held.push_back(std::move(raw));
        } else {
            EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 503") << reply;
            EXPECT_TRUE(closed);
        }
    }
    held.front().reset();  // One of 127.0.0.2's places is free again...
    // ...once the server has seen the close, which takes its own time.
    EXPECT_EQ(FindUntilServed(client, base + FIND)->Status(), 200);
}

TEST(OpenFileLimitTest, AtTheDescriptorLimitNewClientsHear503AndTheServerRecovers) {
#ifdef BLOCKFALL_SANITIZED
    // The sanitizers' runtime opens pipes of its own to check memory; out
    // of descriptors it reports errors that are not there. The plain build
    // runs this.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    TempDirectory directory;
    // A limit far below what the connections below need; the connection
    // cap is set above it, so only the descriptor limit can stop them.
    ServerProcess server(directory,
                         {directory.File("records.sqlite"), SECRET, {"--max-connections", "10000", "--head-timeout", "60"}, 64});
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << ReadFile(server.StderrPath());

    std::vector<std::unique_ptr<RawClient>> idle;
    int refused = 0;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<RawClient>(static_cast<unsigned short>(port)));
        ASSERT_TRUE(idle.back()->Connected());
    }
    // Accepted ones stay silent; the ones the server had no descriptor for
    // are told so at once instead of waiting in the listen queue.
    std::vector<bool> closedOnes(idle.size(), false);
    std::vector<std::string> replies(idle.size());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (refused == 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (std::size_t i = 0; i < idle.size(); ++i) {
            if (closedOnes[i]) continue;
            bool closed = false;
            replies[i] += idle[i]->Read(std::chrono::milliseconds(0), closed);
            if (!closed) continue;
            EXPECT_EQ(replies[i].substr(0, 12), "HTTP/1.1 503") << replies[i];
            closedOnes[i] = true;
            ++refused;
        }
    }
    EXPECT_GT(refused, 0) << "no client past the descriptor limit was answered";

    // Once clients leave, requests are served again.
    idle.clear();
    engine::HttpClient client;
    const auto find = FindUntilServed(client, "http://127.0.0.1:" + std::to_string(port) + FIND);
    EXPECT_EQ(find->Status(), 200);
    EXPECT_EQ(find->Text(), "zero");
}

}  // namespace
}  // namespace blockfall::server::test
