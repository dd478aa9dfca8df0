/*
 * Accepts TCP connections and deals them out in turn to a set of event loops, each run by one
 * thread. The constructor opens the listener, Start launches the first accept and the threads, and
 * every completed accept leads through Admit to a new HttpSession or a 503 before the next accept
 * is queued. Acceptor, retry timer and accept handlers belong to the first loop, so the
 * round-robin index, the spare descriptor and the refusal counters are touched by its thread alone
 * and need no lock. When descriptors run out, ShedOne answers one waiting client by hand; other
 * accept errors wait for the timer.
 */
#include "HttpServer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace blockfall::server {

namespace net = boost::asio;
using net::ip::tcp;

namespace {

// A count of 0 still gives one loop, so loops.front() exists and the modulo in Accept never
// divides by zero.
std::vector<std::unique_ptr<net::io_context>> MakeLoops(unsigned count) {
    std::vector<std::unique_ptr<net::io_context>> loops;
    for (unsigned i = 0; i < (count == 0 ? 1 : count); ++i) {
        // One thread per loop: Asio may skip its internal locking.
        loops.push_back(std::make_unique<net::io_context>(1));
    }
    return loops;
}

// What a connection over a limit hears before it is closed.
constexpr std::string_view BUSY_REPLY =
    "HTTP/1.1 503 Service Unavailable\r\n"
    "Server: blockfall-server\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Retry-After: 1\r\n"
    "Connection: close\r\n"
    "Content-Length: 5\r\n"
    "\r\n"
    "error";

// One send without waiting (it fits any socket buffer), then the caller
// closes.
void SendBusy(int fd) {
    // MSG_NOSIGNAL matters: without it, a peer that has already reset the connection could raise
    // SIGPIPE and end the process.
    const ssize_t sent = ::send(fd, BUSY_REPLY.data(), BUSY_REPLY.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)sent;  // A client that cannot take it is closed all the same.
    ::shutdown(fd, SHUT_WR);
}

int OpenSpare() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

std::shared_ptr<const HttpSession::Shared> MakeShared(const HttpServerLimits& limits,
                                                      const std::vector<net::ip::address>& trustedProxies) {
    auto shared = std::make_shared<HttpSession::Shared>();
    shared->headTimeout = limits.headTimeout;
    // With a limit of 0 the pointer stays null, which HttpSession reads as no budget.
    if (limits.maxBodyBytes != 0) shared->bodies = BodyBudget::Make(limits.maxBodyBytes);
    shared->proxies = TrustedProxies(trustedProxies);
    return shared;
}

}  // namespace

// If the limit cannot be read, 1024 is returned; if raising it fails, the result is the old soft
// limit. An unlimited value is reported as 1048576 (1 << 20), so callers get a finite number.
std::size_t HttpServer::RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20 : static_cast<std::size_t>(limit.rlim_cur);
}

// The acceptor and timer are built on loops.front(), so loops must stay declared before them in
// the class. The thread count of 0 is turned into 1 for the connection limits just as MakeLoops
// does, keeping both in step.
HttpServer::HttpServer(BestTimeService& service, const ServerLog& log, const std::string& address, unsigned short port,
                       unsigned threads, Limits limits, const std::vector<net::ip::address>& trustedProxies)
    : service(service),
      log(log),
      limits(limits),
      open(ConnectionLimits::Make(limits.maxConnections, limits.maxPerClient, threads == 0 ? 1 : threads)),
      shared(MakeShared(limits, trustedProxies)),
      loops(MakeLoops(threads)),
      acceptor(*loops.front()),
      retryTimer(*loops.front()) {
    const tcp::endpoint endpoint(net::ip::make_address(address), port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(net::socket_base::max_listen_connections);
    // ShedOne accepts by hand and must never block.
    acceptor.non_blocking(true);
    // Read back from the socket because a requested port of 0 is replaced by the one the system
    // picked.
    this->port = acceptor.local_endpoint().port();
    // Without a guard, run() would return as soon as a loop had no pending work, and its thread
    // would end before a connection reached it.
    for (auto& loop : loops) keepRunning.push_back(net::make_work_guard(*loop));
    spareDescriptor = OpenSpare();
}

HttpServer::~HttpServer() {
    Stop();
    if (spareDescriptor >= 0) ::close(spareDescriptor);
}

void HttpServer::Start() {
    Accept();
    for (auto& loop : loops) {
        threads.emplace_back([this, &loop = *loop] {
            // A handler that throws (out of memory) costs its connection,
            // not the loop and every other connection on it.
            for (;;) {
                try {
                    // After a handler throws, run() may be called again without restarting the
                    // loop; a normal return means it was stopped.
                    loop.run();
                    return;
                } catch (const std::exception& failure) {
                    log.Message(std::string("request failed: ") + failure.what());
                }
            }
        });
    }
}

void HttpServer::Stop() {
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (threads.empty()) return;
    keepRunning.clear();
    for (auto& loop : loops) loop->stop();
    // Joined before the acceptor is closed, since the first loop's thread may still be using it. A
    // loop thread must not call Stop, as it would join itself.
    for (auto& thread : threads) thread.join();
    threads.clear();
    boost::system::error_code ignored;
    acceptor.close(ignored);
}

void HttpServer::Accept() {
    const std::size_t loopIndex = nextLoop;
    net::io_context& loop = *loops[loopIndex];
    nextLoop = (nextLoop + 1) % loops.size();
    // The new socket is bound to the chosen loop, but this handler runs on the acceptor's. With 3
    // loops, successive accepts use 0, 1, 2, 0.
    acceptor.async_accept(loop, [this, loopIndex](boost::system::error_code error, HttpSession::Socket socket) {
        if (error == net::error::operation_aborted || !acceptor.is_open()) return;
        const bool outOfDescriptors = error == net::error::no_descriptors || error.value() == ENFILE;
        if (outOfDescriptors && ShedOne()) return Accept();
        if (error) {
            // Out of memory or buffers (or not even the spare descriptor
            // helped): keep serving the open connections and try again a
            // little later instead of spinning.
            if (!outOfDescriptors) log.Message("accept failed: " + error.message());
            retryTimer.expires_after(std::chrono::milliseconds(100));
            retryTimer.async_wait([this](boost::system::error_code waitError) {
                if (!waitError) Accept();
            });
            return;
        }
        try {
            Admit(std::move(socket), loopIndex);
        } catch (const std::exception& failure) {
            // Out of memory: this connection is lost (its socket closes
            // with it), but the server goes on accepting.
            log.Message(std::string("accept failed: ") + failure.what());
        }
        Accept();
    });
}

void HttpServer::Admit(HttpSession::Socket socket, std::size_t loopIndex) {
    boost::system::error_code peerError;
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    bool madeRoom = false;
    // A null slot means refusal: either the peer's address could not be read or the limits left no
    // place.
    auto slot = peerError ? nullptr : open->Take(peer.address(), !shared->proxies.Trusts(peer.address()), loopIndex, madeRoom);
    if (madeRoom) NoteRoomMade();
    if (!slot) {
        if (!peerError) NoteRefusal("connection limit reached");
        SendBusy(socket.native_handle());
        boost::system::error_code ignored;
        socket.close(ignored);
        return;
    }
    // The session keeps itself alive through its pending operations, so no pointer to it is kept
    // here.
    std::make_shared<HttpSession>(std::move(socket), service, log, std::move(slot), peer.address(), shared)->Start();
}

bool HttpServer::ShedOne() {
    if (spareDescriptor < 0) spareDescriptor = OpenSpare();  // Lost at an earlier try.
    if (spareDescriptor < 0) return false;
    ::close(spareDescriptor);
    // The listener is non-blocking, so an empty queue gives -1 at once instead of stalling the
    // first loop.
    const int fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        SendBusy(fd);
        ::close(fd);
    }
    // Another thread may take the freed descriptor first; the spare is then -1 and the next call
    // tries again.
    spareDescriptor = OpenSpare();
    NoteRefusal("out of file descriptors");
    return fd >= 0;
}

// If one refusal is logged and 40 more follow within the second, the next one after it logs 41.
// The reason shown is that of the latest refusal.
void HttpServer::NoteRefusal(const char* why) {
    ++refusedSinceNote;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRefusalNote < std::chrono::seconds(1)) return;
    log.Message(std::string("refused ") + std::to_string(refusedSinceNote) + " connection(s) with 503: " + why);
    refusedSinceNote = 0;
    lastRefusalNote = now;
}

void HttpServer::NoteRoomMade() {
    ++closedSinceNote;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastClosedNote < std::chrono::seconds(1)) return;
    log.Message("closed " + std::to_string(closedSinceNote) +
                " connection(s) waiting for a request head to make room for new ones (connection limit reached)");
    closedSinceNote = 0;
    lastClosedNote = now;
}

}  // namespace blockfall::server
