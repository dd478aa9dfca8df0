/*
 * Admits connections under a total and a per-client cap, each admitted one holding a Slot whose
 * destructor returns its place. Between AwaitHead and HeadArrived a slot is linked in its loop's
 * queue, and only then can Take evict it when the total is reached. Eviction uncounts the victim
 * at once while its Slot lives on, so counted tells later calls that the place is gone. The total
 * and client counts are guarded by the main mutex, the queues by their own.
 */
#include "ConnectionLimits.h"

#include <algorithm>

namespace blockfall::server {

ConnectionLimits::Slot::Slot(std::shared_ptr<ConnectionLimits> limits, boost::asio::ip::address client, bool perClient,
                             std::size_t queue)
    : limits(std::move(limits)), client(std::move(client)), perClient(perClient), queue(queue) {}

ConnectionLimits::Slot::~Slot() { limits->Give(*this); }

void ConnectionLimits::Slot::CloseWith(std::function<void()> closer) {
    std::lock_guard lock(limits->queues[queue]->mutex);
    close = std::move(closer);
}

void ConnectionLimits::Slot::AwaitHead() {
    Queue& own = *limits->queues[queue];
    std::lock_guard lock(own.mutex);
    // An evicted slot must not be linked again, or a later eviction could pick it and free no
    // place.
    if (!counted) return;
    if (inQueue.is_linked()) own.waiting.erase(own.waiting.iterator_to(*this));
    // Read under the lock and appended at the back, so the list stays ordered by time and its
    // front has waited longest.
    waitingSince = std::chrono::steady_clock::now();
    own.waiting.push_back(*this);
}

bool ConnectionLimits::Slot::HeadArrived() {
    Queue& own = *limits->queues[queue];
    std::lock_guard lock(own.mutex);
    if (inQueue.is_linked()) own.waiting.erase(own.waiting.iterator_to(*this));
    return counted;
}

std::shared_ptr<ConnectionLimits> ConnectionLimits::Make(std::size_t maxTotal, std::size_t maxPerClient, std::size_t queues) {
    return std::shared_ptr<ConnectionLimits>(new ConnectionLimits(maxTotal, maxPerClient, queues));
}

// A total of 1024 gives 64; 32 would give 2 and is raised to 4, and 8192 would give 512 and is cut
// to 256.
std::size_t ConnectionLimits::DefaultPerClient(std::size_t maxTotal) { return std::clamp<std::size_t>(maxTotal / 16, 4, 256); }

ConnectionLimits::ConnectionLimits(std::size_t maxTotal, std::size_t maxPerClient, std::size_t queueCount)
    : maxTotal(maxTotal == 0 ? 1 : maxTotal), maxPerClient(maxPerClient == 0 ? DefaultPerClient(this->maxTotal) : maxPerClient) {
    for (std::size_t i = 0; i < std::max<std::size_t>(queueCount, 1); ++i) queues.push_back(std::make_unique<Queue>());
}

boost::asio::ip::address ConnectionLimits::ClientOf(const boost::asio::ip::address& address) {
    if (!address.is_v6()) return address;
    const auto v6 = address.to_v6();
    // A mapped IPv4 client gets the same key as over plain IPv4; zeroing the low half instead
    // would merge all such clients into one.
    if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6);
    auto bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes);
}

std::unique_ptr<ConnectionLimits::Slot> ConnectionLimits::Take(const boost::asio::ip::address& address, bool countPerClient,
                                                               std::size_t queue, bool& madeRoom) {
    madeRoom = false;
    const boost::asio::ip::address client = ClientOf(address);
    std::function<void()> closeVictim;
    {
        std::lock_guard lock(mutex);
        if (countPerClient) {
            const auto found = perClient.find(client);
            // Checked before room is made, so a client at its cap cannot cost another connection
            // its place.
            if (found != perClient.end() && found->second >= maxPerClient) return nullptr;
        }
        if (total >= maxTotal) {
            closeVictim = TakeLongestWaiting();
            if (!closeVictim) return nullptr;
            madeRoom = true;
        }
        if (countPerClient) ++perClient[client];
        ++total;
    }
    // Its place is already this connection's; the close itself runs on the
    // victim's own loop.
    if (closeVictim) closeVictim();
    return std::make_unique<Slot>(shared_from_this(), client, countPerClient, queue % queues.size());
}

std::function<void()> ConnectionLimits::TakeLongestWaiting() {
    // Only a full server gets here: holding every queue for a moment is
    // fine, and the choice cannot change under it.
    std::vector<std::unique_lock<std::mutex>> locks;
    Queue* oldest = nullptr;
    for (auto& queue : queues) {
        locks.emplace_back(queue->mutex);
        if (queue->waiting.empty()) continue;
        if (!oldest || queue->waiting.front().waitingSince < oldest->waiting.front().waitingSince) oldest = queue.get();
    }
    if (!oldest) return {};
    // The slot cannot be destroyed meanwhile: its destructor needs the mutex that Take holds.
    Slot& victim = oldest->waiting.front();
    oldest->waiting.pop_front();
    Uncount(victim);
    std::function<void()> close;
    close.swap(victim.close);
    // A connection that never set how to close (not started yet) still
    // loses its place; it closes when its head comes.
    return close ? close : [] {};
}

std::size_t ConnectionLimits::Open() const {
    std::lock_guard lock(mutex);
    return total;
}

void ConnectionLimits::Uncount(Slot& slot) {
    // Already done for an evicted slot, whose destructor comes here again; a second decrement
    // would free a place it no longer has.
    if (!slot.counted) return;
    slot.counted = false;
    --total;
    if (!slot.perClient) return;
    const auto found = perClient.find(slot.client);
    // Dropping the entry at zero keeps the map from growing with every address ever seen.
    if (found != perClient.end() && --found->second == 0) perClient.erase(found);
}

void ConnectionLimits::Give(Slot& slot) {
    std::function<void()> close;  // Destroyed after the locks are released.
    std::lock_guard lock(mutex);
    Queue& own = *queues[slot.queue];
    std::lock_guard queueLock(own.mutex);
    if (slot.inQueue.is_linked()) own.waiting.erase(own.waiting.iterator_to(slot));
    Uncount(slot);
    close.swap(slot.close);
}

}  // namespace blockfall::server
