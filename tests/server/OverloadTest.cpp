// The server under pressure: a write queue that is full, clients that send
// half a request and stop, more connections than it will hold, uploads past
// the memory for bodies, and (with the real binary) no file descriptors left.
#include "BestTimeService.h"
#include "GameRequests.h"
#include "GatedStore.h"
#include "HttpServer.h"
#include "RawClient.h"
#include "ServerProcess.h"
#include "support/TempDirectory.h"

#include "common/UrlText.h"
#include "engine/net/Http.h"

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
    const std::string body = common::FormEncode(FindFields(1, SECRET));
    return "POST /zarvel/find_time.php? HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}();
// The same, after which the server closes.
const std::string CLOSING_FIND_REQUEST = [] {
    std::string request = FIND_REQUEST;
    request.insert(request.find("\r\n") + 2, "Connection: close\r\n");
    return request;
}();

// The head of an upload whose body is bytes long, none of it sent yet.
std::string UploadHead(std::size_t bytes) {
    return "POST /zarvel/add_time.php? HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(bytes) + "\r\n\r\n";
}

// A 200 find reply, whole, and the connection closed after it (or, with
// keptOpen, kept for the next request).
::testing::AssertionResult ServedAndClosed(RawClient& raw, bool keptOpen = false) {
    bool closed = false;
    const std::string reply = raw.Read(std::chrono::seconds(30), closed, keptOpen ? "\r\n\r\nzero" : "");
    if (reply.substr(0, 15) != "HTTP/1.1 200 OK" || reply.size() < 4 || reply.substr(reply.size() - 4) != "zero" ||
        closed == keptOpen) {
        return ::testing::AssertionFailure() << "reply: " << reply << (closed ? " (closed)" : " (still open)");
    }
    return ::testing::AssertionSuccess();
}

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
    EXPECT_EQ(common::UrlUnescape(find->Text()), "1,Ann,20");

    store.Open();
    WaitFor(client, syncing);
    WaitFor(client, queued);
    EXPECT_EQ(syncing->Text(), "ok");
    EXPECT_EQ(queued->Text(), "ok");
    EXPECT_FALSE(store.Find(firstRefused ? 2 : 3).has_value());
    EXPECT_EQ(common::UrlUnescape(Post(FIND, FindFields(1, SECRET))->Text()), "1,Bob,15");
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

// (A full server makes room instead: see the next test.)
TEST_F(OverloadTest, ConnectionsPastThePerClientCapHear503AndFreedPlacesAreReused) {
    HttpServer::Limits limits;
    limits.maxConnections = 100;
    limits.maxPerClient = 3;
    Start(limits);
    std::vector<std::unique_ptr<RawClient>> held;
    const struct {
        const char* from;
        bool served;
    } steps[] = {
        {"127.0.0.2", true}, {"127.0.0.2", true}, {"127.0.0.2", true},  {"127.0.0.2", false},  // a fourth from one address
        {"127.0.0.3", true}, {"127.0.0.3", true}, {"127.0.0.2", false},                        // others do not free it
    };
    // A served find ends with its body (the connection stays open); a
    // refusal ends with the close.
    auto connect = [&](const char* from, bool served) {
        auto raw = std::make_unique<RawClient>(server->Port(), from);
        EXPECT_TRUE(raw->Connected());
        raw->Send(FIND_REQUEST);
        bool closed = false;
        const std::string reply = raw->Read(std::chrono::seconds(30), closed, served ? "\r\n\r\nzero" : "");
        if (served) {
            // Keep-alive: the reply comes and the connection stays.
            EXPECT_EQ(reply.substr(0, 15), "HTTP/1.1 200 OK");
            EXPECT_FALSE(closed);
            held.push_back(std::move(raw));
        } else {
            EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 503") << reply;
            EXPECT_TRUE(closed);
        }
        return reply.substr(0, 12) == "HTTP/1.1 200";
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.from);
        connect(step.from, step.served);
    }
    held.front().reset();  // One of 127.0.0.2's places is free again...
    // ...once the server has seen the close, which takes its own time (a
    // guard against a hang, not a speed check).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool served = false;
    while (!served && std::chrono::steady_clock::now() < giveUp) {
        auto raw = std::make_unique<RawClient>(server->Port(), "127.0.0.2");
        raw->Send(FIND_REQUEST);
        bool closed = false;
        served = raw->Read(std::chrono::seconds(30), closed, "\r\n\r\nzero").substr(0, 15) == "HTTP/1.1 200 OK";
    }
    EXPECT_TRUE(served);
}

// A full server closes the connection that has waited longest for a request
// head to take a new one; one that is mid-body, or whose request is being
// answered, keeps its place.
TEST_F(OverloadTest, AFullServerClosesTheConnectionLongestWaitingForAHead) {
    HttpServer::Limits limits;
    limits.maxConnections = 4;
    limits.maxPerClient = 4;
    limits.headTimeout = std::chrono::seconds(60);
    Start(limits);
    store.Close();  // Writes wait: an add stays in progress.
    const std::string add = [] {
        const std::string body = common::FormEncode(SubmitFields(2, "Ann", "20", SECRET));
        return UploadHead(body.size()) + body;
    }();
    const struct {
        const char* what;
        std::string sent;
        bool closedForRoom;
    } held[] = {
        {"sent nothing", "", true},
        {"mid-body", FIND_REQUEST.substr(0, FIND_REQUEST.size() - 3), false},
        {"half a head", "POST /zarvel/find_time.php? HTTP/1.1\r\nHo", true},
        {"request in progress", add, false},
    };
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const auto& h : held) {
        clients.push_back(std::make_unique<RawClient>(server->Port(), "127.0.0.2"));
        ASSERT_TRUE(clients.back()->Connected());
        clients.back()->Send(h.sent);
        // The server reads what came before the next one connects.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(store.IsBatchAtGate() || (PollUntil([&] { return store.IsBatchAtGate(); }), true));

    // Each new connection takes the place of the one waiting longest for a
    // head, in the order they came. (A newcomer stays, mid-way through its
    // second request, so the server stays full.)
    std::vector<std::unique_ptr<RawClient>> newcomers;
    for (const auto& h : held) {
        if (!h.closedForRoom) continue;
        SCOPED_TRACE(h.what);
        newcomers.push_back(std::make_unique<RawClient>(server->Port(), "127.0.0.3"));
        newcomers.back()->Send(FIND_REQUEST + FIND_REQUEST.substr(0, FIND_REQUEST.size() - 3));
        EXPECT_TRUE(ServedAndClosed(*newcomers.back(), true));
        bool closed = false;
        const std::size_t at = static_cast<std::size_t>(&h - held);
        EXPECT_EQ(clients[at]->Read(std::chrono::seconds(30), closed), "");
        EXPECT_TRUE(closed);
    }
    // ...and once only busy ones are left, a newcomer hears 503.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the newcomers' second heads are read
    RawClient refused(server->Port(), "127.0.0.3");
    refused.Send(FIND_REQUEST);
    bool closed = false;
    EXPECT_EQ(refused.Read(std::chrono::seconds(30), closed).substr(0, 12), "HTTP/1.1 503");
    for (std::size_t at = 0; at < std::size(held); ++at) {
        if (held[at].closedForRoom) continue;
        clients[at]->Read(std::chrono::milliseconds(0), closed);
        EXPECT_FALSE(closed) << held[at].what;
    }
    // The kept ones finish as if nothing had happened.
    clients[1]->Send(FIND_REQUEST.substr(FIND_REQUEST.size() - 3));
    EXPECT_NE(clients[1]->Read(std::chrono::seconds(30), closed, "\r\n\r\nzero").find("200 OK"), std::string::npos);
    store.Open();
    EXPECT_NE(clients[3]->Read(std::chrono::seconds(30), closed, "\r\n\r\nok").find("200 OK"), std::string::npos);
}

// Large bodies share one budget: an upload that would take it past its
// size is answered 503 before its body is read, while finds and small
// uploads go on; a place comes back when its request is done or its
// connection dies.
TEST_F(OverloadTest, UploadsPastTheBodyBudgetHear503AtOnce) {
    HttpServer::Limits limits;
    limits.maxBodyBytes = 1'000'000;
    limits.headTimeout = std::chrono::seconds(60);
    Start(limits);
    constexpr std::size_t LARGE = 600'000;
    auto holding = std::make_unique<RawClient>(server->Port(), "127.0.0.2");
    holding->Send(UploadHead(LARGE) + std::string(1000, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    auto expectRefused = [&] {
        RawClient refused(server->Port(), "127.0.0.3");
        refused.Send(UploadHead(LARGE));
        bool closed = false;
        const std::string reply = refused.Read(std::chrono::seconds(30), closed);
        EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 503") << reply;
        EXPECT_NE(reply.find("\r\nRetry-After: 1\r\n"), std::string::npos) << reply;
        EXPECT_EQ(reply.substr(reply.size() - 4), "busy") << reply;
        EXPECT_TRUE(closed);
    };
    expectRefused();
    // Small requests are not held to the budget.
    EXPECT_EQ(Post(FIND, FindFields(1, SECRET))->Text(), "zero");
    EXPECT_EQ(Post(ADD, SubmitFields(1, "Ann", "20", SECRET))->Text(), "ok");

    // A dead connection gives its bytes back...
    holding.reset();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // the server sees it go
    std::string reply;
    for (bool closed = true; closed && std::chrono::steady_clock::now() < giveUp;) {
        RawClient whole(server->Port(), "127.0.0.4");
        whole.Send(UploadHead(LARGE));
        reply = whole.Read(std::chrono::milliseconds(100), closed);
        if (!closed) {
            // ...this one is reading its body; sent whole, it is answered
            // (not a valid form: 400) and its bytes come back too.
            whole.Send(std::string(LARGE, 'x'));
            reply = whole.Read(std::chrono::seconds(30), closed, "\r\n\r\nerror");
        }
    }
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 400") << reply;
    holding = std::make_unique<RawClient>(server->Port(), "127.0.0.2");
    holding->Send(UploadHead(LARGE));
    bool closed = false;
    EXPECT_EQ(holding->Read(std::chrono::milliseconds(300), closed), "");
    EXPECT_FALSE(closed) << "the budget did not come back after a request";
    expectRefused();
}

// At a low open-file limit the default per-client cap leaves one address
// trickling in heads a small share of the connections, and once many
// addresses fill the server, new finds still get through.
TEST(OpenFileLimitTest, TricklingClientsCannotShutOthersOut) {
#ifdef BLOCKFALL_SANITIZED
    GTEST_SKIP() << "not under the sanitizers";  // See the test below.
#endif
    TempDirectory directory;
    // 256 descriptors: 192 connections, 12 per client.
    ServerProcess server(directory, {directory.File("records.sqlite"), SECRET, {"--head-timeout", "60"}, 256});
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << ReadFile(server.StderrPath());
    const std::string log = ReadFile(server.StderrPath());
    ASSERT_NE(log.find("at most 192 connections (12 per client)"), std::string::npos) << log;

    // One address opens 200 connections and trickles in their heads.
    std::vector<std::unique_ptr<RawClient>> trickling;
    for (int i = 0; i < 200; ++i) {
        trickling.push_back(std::make_unique<RawClient>(static_cast<unsigned short>(port), "127.0.0.2"));
        trickling.back()->Send("POST /zarvel/find_time.php? HTTP/1.1\r\n");
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& raw : trickling) raw->Send("X-A: b\r\n");
        RawClient find(static_cast<unsigned short>(port), "127.0.0.1");
        find.Send(CLOSING_FIND_REQUEST);
        EXPECT_TRUE(ServedAndClosed(find)) << "round " << round;
    }
    // Past the cap they hear 503 and are closed, once the server has got
    // to them (a guard against a hang, not a speed check).
    auto countOpen = [&](std::size_t expected) {
        std::size_t open = trickling.size();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            open = 0;
            for (auto& raw : trickling) {
                bool closed = false;
                raw->Read(std::chrono::milliseconds(0), closed);
                open += closed ? 0 : 1;
            }
        } while (open > expected && std::chrono::steady_clock::now() < giveUp &&
                 (std::this_thread::sleep_for(std::chrono::milliseconds(10)), true));
        return open;
    };
    EXPECT_EQ(countOpen(12), 12u);

    // Sixteen addresses at their cap fill the server; each new find takes
    // the place of the connection waiting longest for its head.
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int address = 3; address < 3 + 15; ++address) {
        const std::string from = "127.0.0." + std::to_string(address);
        for (int i = 0; i < 12; ++i) {
            crowd.push_back(std::make_unique<RawClient>(static_cast<unsigned short>(port), from.c_str()));
            crowd.back()->Send("POST /zarvel/find_time.php? HTTP/1.1\r\n");
        }
    }
    std::vector<std::unique_ptr<RawClient>> finds;
    for (int i = 0; i < 5; ++i) {
        // Kept open, so that the server stays full.
        finds.push_back(std::make_unique<RawClient>(static_cast<unsigned short>(port), "127.0.0.1"));
        finds.back()->Send(FIND_REQUEST);
        EXPECT_TRUE(ServedAndClosed(*finds.back(), true)) << i;
    }
    // The five oldest were the first address's; the rest of them and the
    // crowd stay.
    EXPECT_EQ(countOpen(12 - 5), 12u - 5u);
    for (auto& raw : crowd) {
        bool closed = false;
        raw->Read(std::chrono::milliseconds(0), closed);
        EXPECT_FALSE(closed);
    }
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
