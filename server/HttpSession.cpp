#include "HttpSession.h"

#include "ReplyBytes.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/write.hpp>

namespace blockfall::server {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;

HttpSession::HttpSession(Socket socket, BestTimeService& service, const ServerLog& log,
                         std::unique_ptr<ConnectionLimits::Slot> slot, std::chrono::milliseconds headTimeout)
    : stream(std::move(socket)), service(service), log(log), slot(std::move(slot)), headTimeout(headTimeout) {}

void HttpSession::Start() {
    net::dispatch(stream.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        // Replies are single writes; do not let them wait for an ACK.
        self->stream.socket().set_option(net::ip::tcp::no_delay(true), ignored);
        self->Read();
    });
}

void HttpSession::Read() {
    parser.emplace();
    // The parser checks a Content-Length against the limit as the head
    // ends, so the head is read under the larger limit and OnHeader holds
    // every other path to the small one.
    parser->body_limit(MAX_RUN_BODY_BYTES);
    parser->header_limit(MAX_HEADER_BYTES);
    // The game's requests are a few hundred bytes sent at once: one
    // deadline for the whole request, so a client that trickles in its
    // head (or sends nothing) holds its connection for seconds at most.
    stream.expires_after(headTimeout);
    http::async_read_header(stream, buffer, *parser,
                            [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnHeader(error); });
}

void HttpSession::OnHeader(beast::error_code error) {
    if (error) return OnRead(error);
    // Only the two paths that take a run may send a large body; the
    // deadline set before the head holds for the body too.
    const std::string_view target(parser->get().target().data(), parser->get().target().size());
    const std::string_view path = target.substr(0, target.find('?'));
    if (path != BestTimeService::ADD_PATH && path != BestTimeService::REPLACE_PATH) {
        if (parser->content_length() && *parser->content_length() > MAX_BODY_BYTES) {
            return OnRead(http::error::body_limit);
        }
        parser->body_limit(MAX_BODY_BYTES);  // a chunked body
    }
    http::async_read(stream, buffer, *parser,
                     [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
}

namespace {

// True for a request that arrived but cannot be parsed or is too large;
// false when the peer left, went quiet or the socket failed.
bool IsBadRequest(const beast::error_code& error) {
    if (error.category() != make_error_code(http::error::body_limit).category()) return false;
    return error != http::error::end_of_stream && error != http::error::partial_message && error != http::error::short_read;
}

}  // namespace

void HttpSession::OnRead(beast::error_code error) {
    started = std::chrono::steady_clock::now();
    if (error && !IsBadRequest(error)) return Close();
    if (error) {
        // The rest of the stream cannot be trusted: answer and close.
        // The request line is kept once it parsed, even when a later part
        // failed (an oversized body is refused from its header).
        method.assign(parser->get().method_string());
        const std::string_view target(parser->get().target().data(), parser->get().target().size());
        path.assign(target.substr(0, target.find('?')));
        BestTimeService::Reply reply;
        reply.body = "error";
        if (error == http::error::body_limit) {
            reply.status = 413;
            reply.note = "body too large";
        } else if (error == http::error::header_limit) {
            reply.status = 431;
            reply.note = "header too large";
        } else {
            reply.status = 400;
            reply.note = "malformed request";
        }
        keepAlive = false;
        return Answer(std::move(reply));
    }

    auto& request = parser->get();
    // assign: the members keep their capacity from the request before.
    method.assign(request.method_string());
    const std::string_view target(request.target().data(), request.target().size());
    path.assign(target.substr(0, target.find('?')));
    keepAlive = request.keep_alive();
    const BestTimeService::Request served{method, target, request.body(), ClientOf(request)};
    service.Handle(served, [self = shared_from_this()](BestTimeService::Reply reply) {
        // From a worker thread this queues the reply on the connection's
        // own loop; on that loop it answers at once.
        net::dispatch(self->stream.get_executor(),
                      [self, reply = std::move(reply)]() mutable { self->Answer(std::move(reply)); });
    });
}

boost::asio::ip::address HttpSession::ClientOf(const http::request<http::string_body>&) const {
    if (slot) return slot->Client();
    beast::error_code error;
    const auto peer = stream.socket().remote_endpoint(error);
    return error ? boost::asio::ip::address() : ConnectionLimits::ClientOf(peer.address());
}

void HttpSession::Answer(BestTimeService::Reply reply) {
    status = reply.status;
    note = std::move(reply.note);
    // Built into the session's own buffer: it keeps its capacity from one
    // request to the next, and the reply goes out in one send.
    replyBytes.clear();
    AppendReplyBytes(replyBytes, reply, keepAlive);
    stream.expires_after(WRITE_TIMEOUT);
    net::async_write(stream, net::buffer(replyBytes),
                     [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnWritten(error); });
}

void HttpSession::OnWritten(beast::error_code error) {
    const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log.Request(method, path, status, milliseconds, note);
    if (error || !keepAlive) return Close();
    Read();
}

void HttpSession::Close() {
    beast::error_code ignored;
    stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    stream.close();
}

}  // namespace blockfall::server
