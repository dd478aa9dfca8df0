#include "HttpSession.h"

#include "ReplyBytes.h"
#include "ReplyText.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace blockfall::server {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;

namespace {

// A dual-stack socket's view of an IPv4 peer, as the IPv4 address.
boost::asio::ip::address Plain(const boost::asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    }
    return address;
}

}  // namespace

HttpSession::HttpSession(Socket socket, BestTimeService& service, const ServerLog& log,
                         std::unique_ptr<ConnectionLimits::Slot> slot, boost::asio::ip::address peer,
                         std::shared_ptr<const Shared> shared)
    : stream(std::move(socket)),
      service(service),
      log(log),
      slot(std::move(slot)),
      peer(Plain(peer)),
      peerText(this->peer.to_string()),
      shared(std::move(shared)) {}

void HttpSession::Start() {
    net::dispatch(stream.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        // Replies are single writes; do not let them wait for an ACK.
        self->stream.socket().set_option(net::ip::tcp::no_delay(true), ignored);
        if (self->slot) {
            // Called from the thread that accepts the new connection.
            self->slot->CloseWith([weak = std::weak_ptr<HttpSession>(self), executor = self->stream.get_executor()] {
                net::post(executor, [weak] {
                    if (const auto session = weak.lock()) session->Evicted();
                });
            });
        }
        self->Read();
    });
}

void HttpSession::Read() {
    body.reset();  // The last request's body goes with its parser.
    parser.emplace();
    // The parser checks a Content-Length against the limit as the head
    // ends, so the head is read under the larger limit and OnHeader holds
    // every other path to the small one.
    parser->body_limit(MAX_RUN_BODY_BYTES);
    parser->header_limit(MAX_HEADER_BYTES);
    // The game's requests are a few hundred bytes sent at once: one
    // deadline for the whole request, so a client that trickles in its
    // head (or sends nothing) holds its connection for seconds at most.
    stream.expires_after(shared->headTimeout);
    if (slot) slot->AwaitHead();
    http::async_read_header(stream, buffer, *parser,
                            [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnHeader(error); });
}

void HttpSession::Evicted() { Close(); }

void HttpSession::OnHeader(beast::error_code error) {
    // Its place may have gone to a new connection just before the head came.
    if (slot && !slot->HeadArrived()) return Close();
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
    } else if (shared->bodies) {
        // Reserved by what the head announces (a chunked body may grow to
        // the limit) before a byte of it is read; the forms' small bodies
        // are held to their own small limit per connection instead.
        const std::size_t announced = parser->content_length() ? static_cast<std::size_t>(*parser->content_length())
                                      : parser->chunked()      ? MAX_RUN_BODY_BYTES
                                                               : 0;
        if (announced > MAX_BODY_BYTES && !(body = shared->bodies->Take(announced))) {
            started = std::chrono::steady_clock::now();
            method.assign(parser->get().method_string());
            this->path.assign(path);
            NameClient(ClientOf(parser->get()));
            keepAlive = false;  // The body is never read.
            BestTimeService::Reply reply;
            reply.status = 503;
            reply.body = ReplyText::BUSY;
            reply.note = "body memory budget spent";
            reply.retryAfter = true;
            return Answer(std::move(reply));
        }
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
        client.assign(peerText);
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
    const boost::asio::ip::address from = ClientOf(request);
    NameClient(from);
    const BestTimeService::Request served{method, target, request.body(), ConnectionLimits::ClientOf(from)};
    service.Handle(served, [self = shared_from_this()](BestTimeService::Reply reply) {
        // From a worker thread this queues the reply on the connection's
        // own loop; on that loop it answers at once.
        net::dispatch(self->stream.get_executor(),
                      [self, reply = std::move(reply)]() mutable { self->Answer(std::move(reply)); });
    });
}

boost::asio::ip::address HttpSession::ClientOf(const http::request<http::string_body>& request) const {
    if (shared->proxies.Empty() || !shared->proxies.Trusts(peer)) return peer;
    std::vector<std::string_view> forwardedFor;
    const auto [first, last] = request.equal_range("X-Forwarded-For");
    for (auto field = first; field != last; ++field) forwardedFor.emplace_back(field->value().data(), field->value().size());
    return shared->proxies.ClientOf(peer, forwardedFor);
}

void HttpSession::NameClient(const boost::asio::ip::address& from) {
    if (from == peer) {
        client.assign(peerText);  // Keeps its capacity; the peer's text is made once.
    } else {
        client = from.to_string();
    }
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
    log.Request(client, method, path, status, milliseconds, note);
    if (error || !keepAlive) return Close();
    Read();
}

void HttpSession::Close() {
    body.reset();
    beast::error_code ignored;
    stream.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    stream.close();
}

}  // namespace blockfall::server
