#pragma once

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace blockfall::server {

// The proxies in front of the server whose X-Forwarded-For is believed.
// The header is read right to left: each trusted proxy appends the address
// it got the request from, so the first address that is not a trusted
// proxy's is the client. What lies left of it was written by the client
// and is never looked at.
class TrustedProxies {
public:
    TrustedProxies() = default;
    explicit TrustedProxies(const std::vector<boost::asio::ip::address>& proxies);

    // An exact IPv4 or IPv6 address (no port, prefix or brackets), or none.
    static std::optional<boost::asio::ip::address> ParseAddress(std::string_view text);

    bool Empty() const { return proxies.empty(); }
    bool Trusts(const boost::asio::ip::address& peer) const;

    // Who sent a request that came from peer with these X-Forwarded-For
    // values (one per header field, in order): peer itself unless it is a
    // trusted proxy; else the last address in the header that is not a
    // trusted proxy's (the first one when all are). A header with a value
    // that is not an address where one is read, or none at all, leaves peer.
    boost::asio::ip::address ClientOf(const boost::asio::ip::address& peer,
                                      const std::vector<std::string_view>& forwardedFor) const;

private:
    std::vector<boost::asio::ip::address> proxies;  // IPv4-mapped ones as IPv4.
};

}  // namespace blockfall::server
