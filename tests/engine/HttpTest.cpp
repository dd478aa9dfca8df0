// engine::HttpClient against a small local server whose answers each test
// picks by path.
#include "engine/net/Http.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

namespace engine {
namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using net::ip::tcp;

// "/echo": 200 with "method|content type|body"; "/status/N": status N with
// body "status body"; "/silent": reads the request and never answers;
// "/huge": announces 256 MB and streams them until the client hangs up.
class TinyServer {
public:
    // Port 0 lets the system pick a free port, and the acceptor is already listening when its
    // constructor returns, so Url works at once. The thread starts in the body because AcceptLoop
    // reads stopping, a member declared after thread.
    TinyServer() : acceptor(io, {net::ip::make_address("127.0.0.1"), 0}) {
        thread = std::thread([this] { AcceptLoop(); });
    }

    // The flag is set before the connection is made, so the woken loop sees it and breaks. The
    // accept thread is joined first because it is the one that appends to connections. Joining a
    // Serve thread waits until its peer closes or its reply ends.
    ~TinyServer() {
        stopping = true;
        boost::system::error_code ignored;
        // Wake the accept loop with one last connection.
        tcp::socket poke(io);
        poke.connect(acceptor.local_endpoint(), ignored);
        thread.join();
        for (auto& connection : connections) connection.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + path;
    }

    // Requests of "/silent" received, and their connections the client closed.
    int ReceivedSilentRequests() const { return receivedSilent; }
    int ClosedSilentConnections() const { return closedSilent; }
    // Bodies of the "/echo" requests received, in order.
    std::vector<std::string> EchoedBodies() const {
        // Serve threads append to echoed while the test thread reads it, so the copy is made under
        // the lock.
        std::lock_guard lock(mutex);
        return echoed;
    }

private:
    // Gives each connection its own thread, so one held by "/silent" does not stop others from
    // being answered. The wake-up connection from the destructor breaks the loop before a thread
    // is made for it.
    void AcceptLoop() {
        while (!stopping) {
            tcp::socket socket(io);
            boost::system::error_code error;
            acceptor.accept(socket, error);
            if (error || stopping) break;
            // The lambda owns the socket and must be mutable, or the captured socket would be
            // const and could not be moved into Serve.
            connections.emplace_back([this, socket = std::move(socket)]() mutable { Serve(std::move(socket)); });
        }
    }

    void Serve(tcp::socket socket) {
        // Lives outside the loop because a read may take in bytes of the next request on a
        // kept-alive connection. A new buffer for each request would lose them.
        boost::beast::flat_buffer buffer;
        for (;;) {
            http::request<http::string_body> request;
            boost::system::error_code error;
            http::read(socket, buffer, request, error);
            if (error) return;
            const std::string target(request.target());
            if (target == "/huge") {
                const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 268435456\r\n\r\n";
                net::write(socket, net::buffer(header), error);
                const std::string chunk(64 * 1024, 'x');
                // 4096 chunks of 65536 bytes make exactly the 268435456 announced in the header. A
                // write fails once the client has closed the connection, which ends the loop
                // early.
                for (int sent = 0; !error && sent < 4096; ++sent) net::write(socket, net::buffer(chunk), error);
                return;
            }
            if (target == "/silent") {
                // Counted before the blocking read, so a test can wait until the request is really
                // held and then drop it or let it time out.
                ++receivedSilent;
                char byte;
                socket.read_some(net::buffer(&byte, 1), error);  // until the client hangs up
                ++closedSilent;
                return;
            }
            http::response<http::string_body> response;
            response.version(11);
            response.keep_alive(request.keep_alive());
            if (target.rfind("/status/", 0) == 0) {
                // "/status/" is 8 characters long, so "/status/404" leaves "404" for stoi.
                response.result(std::stoi(target.substr(8)));
                response.body() = "status body";
            } else {
                {
                    std::lock_guard lock(mutex);
                    echoed.push_back(request.body());
                }
                response.result(http::status::ok);
                response.body() = std::string(request.method_string()) + "|" + std::string(request[http::field::content_type]) +
                                  "|" + request.body();
            }
            // Sets Content-Length from the body. On a kept-alive connection the client could not
            // tell where the reply ends without it.
            response.prepare_payload();
            http::write(socket, response, error);
            if (error || !request.keep_alive()) return;
        }
    }

    net::io_context io;
    // Built from io, so it must stay declared after it; members are destroyed in reverse order and
    // the acceptor goes first.
    tcp::acceptor acceptor;
    std::thread thread;
    std::list<std::thread> connections;
    std::atomic<bool> stopping{false};
    std::atomic<int> receivedSilent{0};
    std::atomic<int> closedSilent{0};
    mutable std::mutex mutex;
    std::vector<std::string> echoed;
};

// Polls as the game's frame loop would, with a guard against a hang.
template <typename Condition>
bool PollUntil(HttpClient& client, Condition condition) {
    // Tests the condition before each Poll, so one that already holds costs no Poll. The final
    // test after the loop makes the result reflect the last Poll, even when the 30 seconds ran
    // out.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition() && std::chrono::steady_clock::now() < giveUp) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// The client is declared after the server, so it is destroyed first. The server's destructor joins
// its connection threads and would wait on a connection that is still open.
class HttpTest : public testing::Test {
protected:
    TinyServer server;
    HttpClient client;
};

TEST_F(HttpTest, PostFormSendsFieldsInOrderEscapedOnce) {
    // The expected body shows each escape: a space becomes "+", a literal "+" becomes %2B, "&"
    // %26, "=" %3D, "%" %25, and the two UTF-8 bytes of the last letter %C3%A9. Escaping twice
    // would turn %2B into %252B.
    const auto request =
        client.PostForm(server.Url("/echo"), {{"levelPost", "3"}, {"namePost", "Ann+Lee"}, {"odd name", "a b&c=d%\xC3\xA9"}});
    ASSERT_TRUE(PollUntil(client, [&] { return request->IsDone(); }));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Text(),
              "POST|application/x-www-form-urlencoded|levelPost=3&namePost=Ann%2BLee&odd+name=a+b%26c%3Dd%25%C3%A9");
    EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST_F(HttpTest, SeveralRequestsInFlightEachGetTheirOwnReply) {
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // Each request carries its own number, 0 to 11, so a reply handed to the wrong request shows
    // up as a different n.
    for (int i = 0; i < 12; ++i) requests.push_back(client.PostForm(server.Url("/echo"), {{"n", std::to_string(i)}}));
    ASSERT_TRUE(PollUntil(
        client, [&] { return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->IsDone(); }); }));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(requests[i]->Text(), "POST|application/x-www-form-urlencoded|n=" + std::to_string(i));
}

TEST_F(HttpTest, TransferErrorsCarryTheirText) {
    // A port that was free a moment ago: nothing listens there.
    net::io_context io;
    tcp::acceptor probe(io, {net::ip::make_address("127.0.0.1"), 0});
    // Read before the close, since a closed acceptor has no local endpoint to ask for.
    const auto closedPort = probe.local_endpoint().port();
    probe.close();

    const struct {
        const char* what;
        std::string url;
        long status;
        std::string error;  // empty: any text but the unresolved-host one
    } cases[] = {
        {"unresolvable host", "http://blockfall.invalid/zarvel/find_time.php?", 0, HttpRequest::CANNOT_RESOLVE},
        {"refused connection", "http://127.0.0.1:" + std::to_string(closedPort) + "/", 0, ""},
        {"not found", server.Url("/status/404"), 404, "The requested URL returned error: 404"},
        {"server error", server.Url("/status/500"), 500, "The requested URL returned error: 500"},
        {"unsupported scheme", "ftp://127.0.0.1/", 0, ""},
    };
    // Status stays 0 where no HTTP reply arrived, while 404 and 500 keep their number beside the
    // error text. Even an unsupported scheme yields a request that ends through IsDone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto request = client.PostForm(c.url, {{"a", "1"}});
        ASSERT_TRUE(PollUntil(client, [&] { return request->IsDone(); }));
        EXPECT_EQ(request->Status(), c.status);
        if (c.error.empty()) {
            EXPECT_FALSE(request->Error().empty());
            EXPECT_NE(request->Error(), HttpRequest::CANNOT_RESOLVE);
        } else {
            EXPECT_EQ(request->Error(), c.error);
        }
    }
    // The cases compare against the constant itself, so its wording is pinned here separately.
    EXPECT_EQ(std::string(HttpRequest::CANNOT_RESOLVE), "Cannot resolve destination host");
}

TEST_F(HttpTest, DroppingTheRequestAbortsTheTransfer) {
    auto request = client.PostForm(server.Url("/silent"), {{"a", "1"}});
    // Waits until the server holds the request, so the drop hits a transfer under way and not one
    // still connecting.
    ASSERT_TRUE(PollUntil(client, [&] { return server.ReceivedSilentRequests() == 1; }));
    request.reset();
    // One Poll after the last handle is gone must be enough to forget the transfer. The server
    // notices on its own thread, so its count is polled for.
    client.Poll();
    EXPECT_EQ(client.ActiveCount(), 0u);
    EXPECT_TRUE(PollUntil(client, [&] { return server.ClosedSilentConnections() == 1; }));
}

TEST_F(HttpTest, TimeoutAndAbortEndHeldRequests) {
    client.SetTimeouts(5000, 200);
    const auto timedOut = client.PostForm(server.Url("/silent"), {{"a", "1"}});
    ASSERT_TRUE(PollUntil(client, [&] { return timedOut->IsDone(); }));
    EXPECT_NE(timedOut->Error(), "");
    EXPECT_NE(timedOut->Error(), HttpRequest::CANNOT_RESOLVE);

    // The second value rises from 200 to 60000, so this request is still pending when AbortAll
    // runs and cannot end by time-out first.
    client.SetTimeouts(5000, 60000);
    const auto aborted = client.PostForm(server.Url("/silent"), {{"a", "1"}});
    client.Poll();
    client.AbortAll();
    // Checked without another Poll: AbortAll itself must mark the request done and set its error.
    EXPECT_TRUE(aborted->IsDone());
    EXPECT_EQ(aborted->Error(), "Request aborted");
    EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST_F(HttpTest, DroppedFinishingRequestIsStillSentAndEndsInTime) {
    // Dropped before the first Poll, as when a level starts an upload and
    // its scene is replaced in the same frame.
    client.PostForm(server.Url("/echo"), {{"upload", "1"}}, HttpClient::WhenDropped::Finish);
    // The returned handle is already gone here, yet the request still counts as active, unlike one
    // dropped without WhenDropped::Finish.
    EXPECT_EQ(client.ActiveCount(), 1u);
    ASSERT_TRUE(PollUntil(client, [&] { return client.ActiveCount() == 0; }));
    EXPECT_EQ(server.EchoedBodies(), std::vector<std::string>{"upload=1"});

    // A server that never answers holds it no longer than the time-out.
    client.SetTimeouts(5000, 200);
    client.PostForm(server.Url("/silent"), {{"upload", "2"}}, HttpClient::WhenDropped::Finish);
    ASSERT_TRUE(PollUntil(client, [&] { return server.ReceivedSilentRequests() == 1; }));
    EXPECT_TRUE(PollUntil(client, [&] { return client.ActiveCount() == 0; }));
    EXPECT_TRUE(PollUntil(client, [&] { return server.ClosedSilentConnections() == 1; }));
}

TEST_F(HttpTest, ReplyBeyondTheLimitEndsTheTransferWithoutItsBody) {
    // The echoed reply is 4 + 1 + 33 + 1 + 3 = 42 bytes: the method, a bar, the content type, a
    // bar and "a=1". So 42 passes and 41 fails by one byte. The first case also needs the default
    // limit to stay below the 256 MB of "/huge".
    const struct {
        std::size_t limit;
        const char* path;
        std::string error;
    } cases[] = {
        {HttpClient::DEFAULT_MAX_REPLY_BYTES, "/huge", HttpClient::TOO_LARGE},
        {1000, "/huge", HttpClient::TOO_LARGE},
        // Exactly at the limit still arrives: "POST|application/x-www-form-urlencoded|a=1".
        {42, "/echo", ""},
        {41, "/echo", HttpClient::TOO_LARGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
        client.SetMaxReplyBytes(c.limit);
        const auto request = client.PostForm(server.Url(c.path), {{"a", "1"}});
        ASSERT_TRUE(PollUntil(client, [&] { return request->IsDone(); }));
        EXPECT_EQ(request->Error(), c.error);
        EXPECT_LE(request->Text().size(), c.limit);
    }
}

}  // namespace
}  // namespace engine
