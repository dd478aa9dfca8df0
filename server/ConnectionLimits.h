#pragma once

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace blockfall::server {

// How many connections may be open at once, in all and from one client
// address, so that one client (or a crowd of half-open ones) cannot take
// every descriptor from the others.
class ConnectionLimits : public std::enable_shared_from_this<ConnectionLimits> {
public:
    // Held by a connection while it is open; giving it back frees its place.
    class Slot {
    public:
        Slot(std::shared_ptr<ConnectionLimits> limits, boost::asio::ip::address client);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        // The client it is counted for (see ClientOf).
        const boost::asio::ip::address& Client() const { return client; }

    private:
        std::shared_ptr<ConnectionLimits> limits;
        boost::asio::ip::address client;
    };

    static std::shared_ptr<ConnectionLimits> Make(std::size_t maxTotal, std::size_t maxPerClient);

    // A place for a new connection from client, or null when a limit is
    // reached. Safe from any thread.
    std::unique_ptr<Slot> Take(const boost::asio::ip::address& client);

    std::size_t Open() const;

    // Whose connection it is: the address, except that an IPv6 client owns
    // its whole /64 (one host is routinely given that many addresses).
    static boost::asio::ip::address ClientOf(const boost::asio::ip::address& address);

private:
    ConnectionLimits(std::size_t maxTotal, std::size_t maxPerClient);
    void Give(const boost::asio::ip::address& client);

    const std::size_t maxTotal;
    const std::size_t maxPerClient;
    mutable std::mutex mutex;
    std::size_t total = 0;
    std::map<boost::asio::ip::address, std::size_t> perClient;  // Only addresses with open connections.
};

}  // namespace blockfall::server
