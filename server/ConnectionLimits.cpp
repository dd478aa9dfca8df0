/*
 * Counts open connections in total and per client under one mutex. Take raises both counts and
 * returns a slot whose destruction lowers them again, so the counts follow the slot's lifetime.
 * Each slot also keeps the shared limits object alive.
 */
#include "ConnectionLimits.h"

#include <algorithm>

namespace blockfall::server {

ConnectionLimits::Slot::Slot(std::shared_ptr<ConnectionLimits> limits, boost::asio::ip::address client)
    : limits(std::move(limits)), client(std::move(client)) {}

ConnectionLimits::Slot::~Slot() { limits->Give(client); }

std::shared_ptr<ConnectionLimits> ConnectionLimits::Make(std::size_t maxTotal, std::size_t maxPerClient) {
    // The constructor is private, which rules out make_shared; shared ownership is required
    // because Take calls shared_from_this.
    return std::shared_ptr<ConnectionLimits>(new ConnectionLimits(maxTotal, maxPerClient));
}

ConnectionLimits::ConnectionLimits(std::size_t maxTotal, std::size_t maxPerClient)
    : maxTotal(maxTotal == 0 ? 1 : maxTotal), maxPerClient(maxPerClient == 0 ? 1 : maxPerClient) {}

boost::asio::ip::address ConnectionLimits::ClientOf(const boost::asio::ip::address& address) {
    if (!address.is_v6()) return address;
    const auto v6 = address.to_v6();
    if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6);
    auto bytes = v6.to_bytes();
    // Clears the last 8 of 16 bytes, leaving the /64 prefix as the key.
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes);
}

std::unique_ptr<ConnectionLimits::Slot> ConnectionLimits::Take(const boost::asio::ip::address& address) {
    const boost::asio::ip::address client = ClientOf(address);
    {
        std::lock_guard lock(mutex);
        if (total >= maxTotal) return nullptr;
        // This inserts a zero count for a new client. As the limit is at least 1, that client
        // passes the next check, so no zero entry is left behind.
        std::size_t& fromClient = perClient[client];
        if (fromClient >= maxPerClient) return nullptr;
        ++fromClient;
        ++total;
    }
    return std::make_unique<Slot>(shared_from_this(), client);
}

std::size_t ConnectionLimits::Open() const {
    std::lock_guard lock(mutex);
    return total;
}

void ConnectionLimits::Give(const boost::asio::ip::address& client) {
    std::lock_guard lock(mutex);
    --total;
    const auto found = perClient.find(client);
    if (found != perClient.end() && --found->second == 0) perClient.erase(found);
}

}  // namespace blockfall::server
