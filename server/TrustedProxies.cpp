/*
 * Finds the client behind a chain of proxies by walking the forwarded addresses from the nearest
 * hop outwards until one is not trusted. Trusted addresses and those compared with them are first
 * brought to one form, so an IPv4 proxy matches however the socket reports it.
 */
#include "TrustedProxies.h"

#include <algorithm>
#include <string>

namespace blockfall::server {

namespace {

// A v4-mapped IPv6 address (a dual-stack socket's view of an IPv4 peer)
// compares as the IPv4 address it maps.
boost::asio::ip::address Plain(const boost::asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    }
    return address;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

TrustedProxies::TrustedProxies(const std::vector<boost::asio::ip::address>& given) {
    for (const auto& proxy : given) proxies.push_back(Plain(proxy));
}

std::optional<boost::asio::ip::address> TrustedProxies::ParseAddress(std::string_view text) {
    // Asio takes "fe80::1%eth0"; a scope names this host's interface, not
    // an address a header could carry.
    if (text.empty() || text.size() > 64 || text.find('%') != std::string_view::npos) return std::nullopt;
    // With an error_code, make_address reports bad text without throwing.
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(std::string(text), error);
    if (error) return std::nullopt;
    return address;
}

bool TrustedProxies::Trusts(const boost::asio::ip::address& peer) const {
    return std::find(proxies.begin(), proxies.end(), Plain(peer)) != proxies.end();
}

boost::asio::ip::address TrustedProxies::ClientOf(const boost::asio::ip::address& peer,
                                                  const std::vector<std::string_view>& forwardedFor) const {
    if (!Trusts(peer)) return peer;
    boost::asio::ip::address client = peer;
    // With P and Q trusted, peer P and the fields "A, B" then "Q": Q is passed over, B is returned
    // and A is never parsed.
    for (auto field = forwardedFor.rbegin(); field != forwardedFor.rend(); ++field) {
        std::string_view rest = *field;
        for (;;) {
            const std::size_t comma = rest.rfind(',');
            const std::string_view entry = Trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
            const auto address = ParseAddress(entry);
            // An empty entry, as a trailing comma leaves, fails here too and discards the hops
            // already passed.
            if (!address) return peer;
            client = Plain(*address);
            if (!Trusts(client)) return client;
            if (comma == std::string_view::npos) break;
            rest = rest.substr(0, comma);
        }
    }
    // Reached when every entry was trusted, leaving the leftmost one, or when there were no
    // fields, leaving peer.
    return client;
}

}  // namespace blockfall::server
