#pragma once

#include "BestTimeService.h"
#include "ConnectionLimits.h"
#include "RunField.h"
#include "ServerLog.h"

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
    static constexpr std::size_t MAX_RUN_BODY_BYTES = 3 * RunField::MAX_FIELD_BYTES + MAX_BODY_BYTES;
    static constexpr std::size_t MAX_HEADER_BYTES = 8 * 1024;
    // A reply the client does not take in is dropped after this long.
    static constexpr std::chrono::seconds WRITE_TIMEOUT{30};

    // slot is this connection's place under the connection limits, given
    // back when the session ends. A connection idle, or with a request only
    // partly sent, headTimeout after the server began to wait is closed.
    HttpSession(Socket socket, BestTimeService& service, const ServerLog& log, std::unique_ptr<ConnectionLimits::Slot> slot,
                std::chrono::milliseconds headTimeout);

    void Start();

private:
    // Whose request it is: the peer, as the connection limits count it. A
    // server behind a trusted proxy would take the address the proxy
    // forwards here instead, for this one request.
    boost::asio::ip::address ClientOf(const boost::beast::http::request<boost::beast::http::string_body>& request) const;
    void Read();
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
    std::chrono::milliseconds headTimeout;

    // The request being answered, for its log line.
    std::string method;
    std::string path;
    std::string note;
    int status = 0;
    bool keepAlive = false;
    std::chrono::steady_clock::time_point started;
};

}  // namespace blockfall::server
