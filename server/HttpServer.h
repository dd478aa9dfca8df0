#pragma once

#include "BestTimeService.h"
#include "ServerLog.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace blockfall::server {

// Accepts connections and spreads them over one event loop per thread; each
// loop runs on its own thread, so a connection never needs a lock.
class HttpServer {
public:
    // Binds and listens at once; throws boost::system::system_error when the
    // address cannot be used. Port 0 picks a free port (see Port()).
    HttpServer(BestTimeService& service, const ServerLog& log, const std::string& address, unsigned short port,
        unsigned threads);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    unsigned short Port() const { return port; }

    // Starts the loops' threads and returns.
    void Start();

    // Stops accepting and stops every loop; open connections are dropped.
    // Stop the service (its workers post to these loops) before destroying.
    void Stop();

private:
    void Accept();

    BestTimeService& service;
    const ServerLog& log;
    std::vector<std::unique_ptr<boost::asio::io_context>> loops;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepRunning;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer retryTimer;
    std::vector<std::thread> threads;
    std::size_t nextLoop = 0;
    unsigned short port = 0;
};

} // namespace blockfall::server
