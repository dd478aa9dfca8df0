// The reply text the server sends, byte for byte against Beast's own
// serializer for the same response (the game reads these heads).
#include "ReplyBytes.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>

#include <gtest/gtest.h>

namespace blockfall::server::test {
namespace {

namespace http = boost::beast::http;

// Builds the expected bytes from the same reply. The comparison is exact, so the order in which
// the fields are set here is part of what AppendReplyBytes must reproduce.
std::string BeastBytes(const BestTimeService::Reply& reply, bool keepAlive) {
    http::response<http::string_body> response;
    response.version(11);
    response.result(static_cast<http::status>(reply.status));
    response.set(http::field::server, "blockfall-server");
    response.set(http::field::content_type, reply.contentType);
    response.set(http::field::cache_control, "no-store");
    // Only the 405 cases name a method; for the others the header must be missing, not empty.
    if (!reply.allow.empty()) response.set(http::field::allow, reply.allow);
    // HTTP/1.1 connections persist by default, so true adds no header and false adds "Connection:
    // close".
    response.keep_alive(keepAlive);
    response.body() = reply.body;
    // Works out Content-Length from the body, so the body has to be set first.
    response.prepare_payload();
    http::response_serializer<http::string_body> serializer(response);
    std::string out;
    boost::beast::error_code error;
    // The serializer hands out the message in pieces. Each must be consumed after it is copied, or
    // next would offer the same bytes again and the loop would not end.
    while (!serializer.is_done()) {
        serializer.next(error, [&](boost::beast::error_code&, const auto& buffers) {
            out += boost::beast::buffers_to_string(buffers);
            serializer.consume(boost::beast::buffer_bytes(buffers));
        });
    }
    return out;
}

TEST(ReplyBytesTest, MatchesBeastsSerializerForEveryReplyTheServerSends) {
    // The 70,000-character page checks a long body and a five-digit length; the two 405 rows
    // differ only in their Allow value.
    const struct {
        int status;
        std::string_view contentType;
        std::string body;
        std::string allow;
    } cases[] = {
        {200, "text/plain; charset=utf-8", "7,Player%2B7,7.5", ""},
        {200, "text/plain; charset=utf-8", "", ""},  // an empty body still has its length
        {200, "text/html; charset=utf-8", std::string(70000, 'x'), ""},
        {400, "text/plain; charset=utf-8", "error", ""},
        {403, "text/plain; charset=utf-8", "error", ""},
        {404, "text/plain; charset=utf-8", "not found", ""},
        {405, "text/plain; charset=utf-8", "error", "POST"},
        {405, "text/plain; charset=utf-8", "error", "GET"},
        {413, "text/plain; charset=utf-8", "error", ""},
        {422, "text/plain; charset=utf-8", "refused: too-fast", ""},
        {431, "text/plain; charset=utf-8", "error", ""},
        {500, "text/plain; charset=utf-8", "error", ""},
        {503, "text/plain; charset=utf-8", "busy", ""},
    };
    for (const auto& c : cases) {
        BestTimeService::Reply reply;
        reply.status = c.status;
        reply.contentType = c.contentType;
        reply.body = c.body;
        reply.allow = c.allow;
        // Each of the 13 replies is checked both ways, since the connection header is the one part
        // that does not come from the reply.
        for (const bool keepAlive : {true, false}) {
            std::string out = "left alone:";  // appended to, never replaced
            AppendReplyBytes(out, reply, keepAlive);
            // The prefix is expected in front, so output that overwrote the buffer would fail here
            // as well.
            EXPECT_EQ(out, "left alone:" + BeastBytes(reply, keepAlive)) << c.status << " keep-alive " << keepAlive;
        }
    }
}

}  // namespace
}  // namespace blockfall::server::test
