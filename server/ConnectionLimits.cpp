#include "ConnectionLimits.h"

#include <algorithm>

namespace blockfall::server {

ConnectionLimits::Slot::Slot(std::shared_ptr<ConnectionLimits> limits, boost::asio::ip::address client, bool perClient)
    : limits(std::move(limits)), client(std::move(client)), perClient(perClient) {}

ConnectionLimits::Slot::~Slot() { limits->Give(*this); }

void ConnectionLimits::Slot::CloseWith(std::function<void()> closer) {
    std::lock_guard lock(limits->mutex);
    close = std::move(closer);
}

void ConnectionLimits::Slot::AwaitHead() {
    std::lock_guard lock(limits->mutex);
    if (!counted) return;
    if (inQueue.is_linked()) limits->awaitingHead.erase(limits->awaitingHead.iterator_to(*this));
    limits->awaitingHead.push_back(*this);
}

bool ConnectionLimits::Slot::HeadArrived() {
    std::lock_guard lock(limits->mutex);
    if (inQueue.is_linked()) limits->awaitingHead.erase(limits->awaitingHead.iterator_to(*this));
    return counted;
}

std::shared_ptr<ConnectionLimits> ConnectionLimits::Make(std::size_t maxTotal, std::size_t maxPerClient) {
    return std::shared_ptr<ConnectionLimits>(new ConnectionLimits(maxTotal, maxPerClient));
}

std::size_t ConnectionLimits::DefaultPerClient(std::size_t maxTotal) { return std::clamp<std::size_t>(maxTotal / 16, 4, 256); }

ConnectionLimits::ConnectionLimits(std::size_t maxTotal, std::size_t maxPerClient)
    : maxTotal(maxTotal == 0 ? 1 : maxTotal), maxPerClient(maxPerClient == 0 ? DefaultPerClient(this->maxTotal) : maxPerClient) {}

boost::asio::ip::address ConnectionLimits::ClientOf(const boost::asio::ip::address& address) {
    if (!address.is_v6()) return address;
    const auto v6 = address.to_v6();
    if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6);
    auto bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes);
}

std::unique_ptr<ConnectionLimits::Slot> ConnectionLimits::Take(const boost::asio::ip::address& address, bool countPerClient,
                                                               bool& madeRoom) {
    madeRoom = false;
    const boost::asio::ip::address client = ClientOf(address);
    std::function<void()> closeVictim;
    {
        std::lock_guard lock(mutex);
        if (countPerClient) {
            const auto found = perClient.find(client);
            if (found != perClient.end() && found->second >= maxPerClient) return nullptr;
        }
        if (total >= maxTotal) {
            if (awaitingHead.empty()) return nullptr;
            Slot& victim = awaitingHead.front();
            awaitingHead.pop_front();
            Uncount(victim);
            closeVictim = std::move(victim.close);
            madeRoom = true;
        }
        if (countPerClient) ++perClient[client];
        ++total;
    }
    // Its place is already this connection's; the close itself runs on the
    // victim's own loop.
    if (closeVictim) closeVictim();
    return std::make_unique<Slot>(shared_from_this(), client, countPerClient);
}

std::size_t ConnectionLimits::Open() const {
    std::lock_guard lock(mutex);
    return total;
}

void ConnectionLimits::Uncount(Slot& slot) {
    if (!slot.counted) return;
    slot.counted = false;
    --total;
    if (!slot.perClient) return;
    const auto found = perClient.find(slot.client);
    if (found != perClient.end() && --found->second == 0) perClient.erase(found);
}

void ConnectionLimits::Give(Slot& slot) {
    std::function<void()> close;
    std::lock_guard lock(mutex);
    if (slot.inQueue.is_linked()) awaitingHead.erase(awaitingHead.iterator_to(slot));
    Uncount(slot);
    close.swap(slot.close);  // Destroyed after the lock is released.
}

}  // namespace blockfall::server
