#include "HttpServer.h"

#include "HttpSession.h"


namespace blockfall::server {

namespace net = boost::asio;
using net::ip::tcp;

namespace {

std::vector<std::unique_ptr<net::io_context>> MakeLoops(unsigned count)
{
    std::vector<std::unique_ptr<net::io_context>> loops;
    for (unsigned i = 0; i < (count == 0 ? 1 : count); ++i) {
        // One thread per loop: Asio may skip its internal locking.
        loops.push_back(std::make_unique<net::io_context>(1));
    }
    return loops;
}

} // namespace

HttpServer::HttpServer(BestTimeService& service, const ServerLog& log, const std::string& address,
    unsigned short port, unsigned threads)
    : service(service), log(log), loops(MakeLoops(threads)), acceptor(*loops.front()), retryTimer(*loops.front())
{
    const tcp::endpoint endpoint(net::ip::make_address(address), port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(net::socket_base::max_listen_connections);
    this->port = acceptor.local_endpoint().port();
    for (auto& loop : loops) keepRunning.push_back(net::make_work_guard(*loop));
}

HttpServer::~HttpServer()
{
    Stop();
}

void HttpServer::Start()
{
    Accept();
    for (auto& loop : loops) {
        threads.emplace_back([this, &loop = *loop] {
            // A handler that throws (out of memory) costs its connection,
            // not the loop and every other connection on it.
            for (;;) {
                try {
                    loop.run();
                    return;
                } catch (const std::exception& failure) {
                    log.Message(std::string("request failed: ") + failure.what());
                }
            }
        });
    }
}

void HttpServer::Stop()
{
    if (threads.empty()) return;
    keepRunning.clear();
    for (auto& loop : loops) loop->stop();
    for (auto& thread : threads) thread.join();
    threads.clear();
    boost::system::error_code ignored;
    acceptor.close(ignored);
}

void HttpServer::Accept()
{
    net::io_context& loop = *loops[nextLoop];
    nextLoop = (nextLoop + 1) % loops.size();
    acceptor.async_accept(loop, [this](boost::system::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted || !acceptor.is_open()) return;
        if (error) {
            // Out of descriptors, most likely: keep serving the open ones and
            // try again a little later instead of spinning.
            log.Message("accept failed: " + error.message());
            retryTimer.expires_after(std::chrono::milliseconds(100));
            retryTimer.async_wait([this](boost::system::error_code waitError) {
                if (!waitError) Accept();
            });
            return;
        }
        std::make_shared<HttpSession>(std::move(socket), service, log)->Start();
        Accept();
    });
}

} // namespace blockfall::server
