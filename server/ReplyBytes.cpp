/*
 * Appends a complete reply to the caller's buffer in wire order: status line, header fields, blank
 * line, body. Text already in the buffer stays in front of it.
 */
#include "ReplyBytes.h"

#include <boost/beast/http/status.hpp>

#include <charconv>

namespace blockfall::server {

namespace {

void AppendNumber(std::string& out, std::size_t number) {
    // A 64-bit number has at most 20 digits, so it fits. to_chars writes no terminating null,
    // hence the append up to its end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

void AppendField(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append(": ").append(value).append("\r\n");
}

}  // namespace

void AppendReplyBytes(std::string& out, const BestTimeService::Reply& reply, bool keepAlive) {
    out.append("HTTP/1.1 ");
    AppendNumber(out, static_cast<std::size_t>(reply.status));
    out.push_back(' ');
    out.append(boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(reply.status)));
    out.append("\r\n");
    AppendField(out, "Server", "blockfall-server");
    AppendField(out, "Content-Type", reply.contentType);
    AppendField(out, "Cache-Control", "no-store");
    if (!reply.allow.empty()) AppendField(out, "Allow", reply.allow);
    if (reply.retryAfter) AppendField(out, "Retry-After", "1");
    // HTTP/1.1 keeps the connection unless told otherwise.
    if (!keepAlive) AppendField(out, "Connection", "close");
    out.append("Content-Length: ");
    AppendNumber(out, reply.body.size());
    // The first line break ends the Content-Length field, the second is the blank line that ends
    // the head.
    out.append("\r\n\r\n");
    out.append(reply.body);
}

}  // namespace blockfall::server
