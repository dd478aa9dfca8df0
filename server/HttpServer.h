#pragma once

#include "BestTimeService.h"
#include "ConnectionLimits.h"
#include "HttpSession.h"
#include "ServerLog.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace blockfall::server {

// What keeps a flood of connections from shutting other clients out.
struct HttpServerLimits {
    std::size_t maxConnections = 10'000;
    // 0: ConnectionLimits::DefaultPerClient(maxConnections). A trusted
    // proxy's connections count in the total only.
    std::size_t maxPerClient = 0;
    // Bytes the large bodies (uploads with a run) of all connections may
    // take at once; 0: no budget.
    std::size_t maxBodyBytes = BodyBudget::DEFAULT_BYTES;
    // A connection that has not sent a whole request this long after the
    // server began to wait for it (it connected, or its last reply went out)
    // is closed.
    std::chrono::milliseconds headTimeout{5000};
};

// Accepts connections and spreads them over one event loop per thread; each
// loop runs on its own thread, so a connection never needs a lock.
class HttpServer {
public:
    using Limits = HttpServerLimits;

    // Binds and listens at once; throws boost::system::system_error when the
    // address cannot be used. Port 0 picks a free port (see Port()).
    // Requests from trustedProxies are taken to come from the client their
    // X-Forwarded-For names (see TrustedProxies).
    HttpServer(BestTimeService& service, const ServerLog& log, const std::string& address, unsigned short port, unsigned threads,
               Limits limits = {}, const std::vector<boost::asio::ip::address>& trustedProxies = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    unsigned short Port() const { return port; }

    // Starts the loops' threads and returns.
    void Start();

    // Stops accepting and stops every loop; open connections are dropped.
    // Stop the service (its workers post to these loops) before destroying.
    void Stop();

    // Raises this process's open-file limit to the hard limit and returns
    // the limit now in force.
    static std::size_t RaiseOpenFileLimit();

private:
    void Accept();
    // Gives a new connection its place and its session, or refuses it.
    void Admit(HttpSession::Socket socket, std::size_t loopIndex);
    // At the open-file limit: the spare descriptor makes room to accept one
    // waiting connection and refuse it, so that it hears 503 rather than
    // waiting for nothing, and the listen queue keeps moving. False when
    // no connection could be taken.
    bool ShedOne();
    void NoteRefusal(const char* why);
    void NoteRoomMade();

    BestTimeService& service;
    const ServerLog& log;
    const Limits limits;
    std::shared_ptr<ConnectionLimits> open;
    std::shared_ptr<const HttpSession::Shared> shared;
    std::vector<std::unique_ptr<boost::asio::io_context>> loops;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepRunning;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer retryTimer;
    std::vector<std::thread> threads;
    std::size_t nextLoop = 0;
    unsigned short port = 0;
    int spareDescriptor = -1;
    // Refusals are logged at most once a second, with a count.
    std::size_t refusedSinceNote = 0;
    std::chrono::steady_clock::time_point lastRefusalNote;
    std::size_t closedSinceNote = 0;
    std::chrono::steady_clock::time_point lastClosedNote;
};

}  // namespace blockfall::server
