#pragma once

#include "BestTimeService.h"
#include "BodyBudget.h"
#include "ConnectionLimits.h"
#include "ServerLog.h"
#include "TrustedProxies.h"

#include "common/RunField.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace blockfall::server {

// One client connection: reads requests one after another (keep-alive),
// hands each to the service and writes its reply. Lives as long as an
// operation on it is pending.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    // The loop's own executor type rather than the type-erased one: every
    // read, write and timer of a request would otherwise copy and destroy
    // a polymorphic executor.
    using Executor = boost::asio::io_context::executor_type;
    using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, Executor>;

    // Bodies of the game's forms are a few hundred bytes...
    static constexpr std::size_t MAX_BODY_BYTES = 8 * 1024;
    // ...except an add or a replace with a run: its base64 field, each
    // character escaped at worst, and the other fields.
    static constexpr std::size_t MAX_RUN_BODY_BYTES = 3 * common::RunField::MAX_FIELD_BYTES + MAX_BODY_BYTES;
    static constexpr std::size_t MAX_HEADER_BYTES = 8 * 1024;
    // A reply the client does not take in is dropped after this long.
    static constexpr std::chrono::seconds WRITE_TIMEOUT{30};

    // What every connection of a server shares.
    struct Shared {
        // A connection idle, or with a request only partly sent, this long
        // after the server began to wait is closed.
        std::chrono::milliseconds headTimeout{5000};
        std::shared_ptr<BodyBudget> bodies;  // Null: no budget.
        TrustedProxies proxies;
    };

    // slot is this connection's place under the connection limits, given
    // back when the session ends; peer is the socket's peer.
    HttpSession(Socket socket, BestTimeService& service, const ServerLog& log, std::unique_ptr<ConnectionLimits::Slot> slot,
                boost::asio::ip::address peer, std::shared_ptr<const Shared> shared);

    void Start();

private:
    // Who sent the request: the peer, or for a trusted proxy the client it
    // forwards it for. The whole address, as the log names it; budgets
    // count ConnectionLimits::ClientOf of it.
    boost::asio::ip::address ClientOf(const boost::beast::http::request<boost::beast::http::string_body>& request) const;
    // The log line's client.
    void NameClient(const boost::asio::ip::address& from);
    void Read();
    // Closed to make room for a new connection while it waited for a head.
    void Evicted();
    void OnHeader(boost::beast::error_code error);
    void OnRead(boost::beast::error_code error);
    void Answer(BestTimeService::Reply reply);
    void OnWritten(boost::beast::error_code error);
    void Close();

    boost::beast::basic_stream<boost::asio::ip::tcp, Executor> stream;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    std::string replyBytes;  // The reply being written.
    BestTimeService& service;
    const ServerLog& log;
    std::unique_ptr<ConnectionLimits::Slot> slot;
    const boost::asio::ip::address peer;
    const std::string peerText;
    const std::shared_ptr<const Shared> shared;
    std::unique_ptr<BodyBudget::Reservation> body;  // While a large body is read and answered.

    // The request being answered, for its log line.
    std::string client;
    std::string method;
    std::string path;
    std::string note;
    int status = 0;
    bool keepAlive = false;
    std::chrono::steady_clock::time_point started;
};

}  // namespace blockfall::server
