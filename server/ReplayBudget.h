#pragma once

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace blockfall::server {

// How many replays one client may have queued or running at once, so that
// one address resending runs cannot fill the verification queue and leave
// every other player's upload answered "busy".
class ReplayBudget : public std::enable_shared_from_this<ReplayBudget> {
public:
    static constexpr std::size_t DEFAULT_PER_CLIENT = 2;

    // Held by one replay from its queueing until its verdict; giving it
    // back frees the client's place.
    class Slot {
    public:
        Slot(std::shared_ptr<ReplayBudget> budget, boost::asio::ip::address client);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        std::shared_ptr<ReplayBudget> budget;
        boost::asio::ip::address client;
    };

    static std::shared_ptr<ReplayBudget> Make(std::size_t perClient);

    // A place for one more replay of client, or null when it holds its
    // whole budget. Safe from any thread.
    std::unique_ptr<Slot> Take(const boost::asio::ip::address& client);

    std::size_t PerClient() const { return perClient; }

private:
    explicit ReplayBudget(std::size_t perClient);
    void Give(const boost::asio::ip::address& client);

    const std::size_t perClient;
    std::mutex mutex;
    std::map<boost::asio::ip::address, std::size_t> held;  // Only clients with replays under way.
};

}  // namespace blockfall::server
