#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/intrusive/list.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace blockfall::server {

// How many connections may be open at once, in all and from one client
// address, so that one client (or a crowd of half-open ones) cannot take
// every descriptor from the others. A full server makes room for a new
// connection by closing the one that has waited longest for a request head:
// a client that sends its request at once is never that one for long.
class ConnectionLimits : public std::enable_shared_from_this<ConnectionLimits> {
public:
    // Held by a connection while it is open; giving it back frees its place.
    class Slot {
    public:
        Slot(std::shared_ptr<ConnectionLimits> limits, boost::asio::ip::address client, bool perClient, std::size_t queue);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        // The client it is counted for (see ClientOf).
        const boost::asio::ip::address& Client() const { return client; }

        // How to close this connection should its place go to a new one;
        // called at most once, on the thread that takes the place, never
        // under a lock of the limits'. Set before the first AwaitHead.
        void CloseWith(std::function<void()> close);
        // The connection waits for a request head (it connected, or its last
        // reply went out): from now it may be closed to make room.
        void AwaitHead();
        // The head has come: the connection is no longer closed to make
        // room. False when it already was (the caller closes it).
        bool HeadArrived();

    private:
        friend class ConnectionLimits;
        std::shared_ptr<ConnectionLimits> limits;
        const boost::asio::ip::address client;
        const bool perClient;     // Counted against the client's own cap.
        const std::size_t queue;  // Its event loop's queue.
        // The rest is guarded by its queue's mutex (counted is also written
        // under the limits' mutex).
        bool counted = true;  // False once its place went to a new connection.
        std::chrono::steady_clock::time_point waitingSince;
        // In its queue while linked: every request passes through it twice,
        // and an intrusive list does not allocate.
        boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>> inQueue;
        std::function<void()> close;
    };

    // queues: one per event loop, so that a request locks only its own
    // loop's queue. maxPerClient 0: DefaultPerClient(maxTotal).
    static std::shared_ptr<ConnectionLimits> Make(std::size_t maxTotal, std::size_t maxPerClient, std::size_t queues = 1);

    // A small share of the total: it takes sixteen addresses at their cap to
    // fill the server, and by then the ones waiting longest for a head make
    // room. At least 4 (a household behind one address at a tiny limit), at
    // most 256 (no crowd of players behind one address holds more; the game
    // keeps one connection per device, and trusted proxies have no cap).
    static std::size_t DefaultPerClient(std::size_t maxTotal);

    // A place for a new connection from address on the loop of queue, or
    // null when the client is at its cap (perClient false: a trusted proxy,
    // counted in the total only) or the server is full of connections that
    // are all in the middle of a request. madeRoom tells whether a waiting
    // connection was closed for it. Safe from any thread.
    std::unique_ptr<Slot> Take(const boost::asio::ip::address& address, bool perClient, std::size_t queue, bool& madeRoom);
    std::unique_ptr<Slot> Take(const boost::asio::ip::address& address) {
        bool madeRoom = false;
        return Take(address, true, 0, madeRoom);
    }

    std::size_t Open() const;

    // Whose connection it is: the address, except that an IPv6 client owns
    // its whole /64 (one host is routinely given that many addresses).
    static boost::asio::ip::address ClientOf(const boost::asio::ip::address& address);

private:
    using Hook = boost::intrusive::member_hook<Slot, decltype(Slot::inQueue), &Slot::inQueue>;
    // Connections of one loop waiting for a head, longest waiting first.
    struct Queue {
        std::mutex mutex;
        boost::intrusive::list<Slot, Hook> waiting;
    };

    ConnectionLimits(std::size_t maxTotal, std::size_t maxPerClient, std::size_t queues);
    // Under the mutex and slot's queue's: gives back slot's place.
    void Uncount(Slot& slot);
    void Give(Slot& slot);
    // Under the mutex: unlinks and uncounts the connection waiting longest,
    // and returns how to close it (empty when none waits).
    std::function<void()> TakeLongestWaiting();

    const std::size_t maxTotal;
    const std::size_t maxPerClient;
    // Lock order: mutex, then queues in order.
    mutable std::mutex mutex;
    std::size_t total = 0;
    std::map<boost::asio::ip::address, std::size_t> perClient;  // Only addresses with open connections.
    std::vector<std::unique_ptr<Queue>> queues;
};

}  // namespace blockfall::server
