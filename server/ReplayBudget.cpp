/*
 * Counts the replays under way per client address: Take raises the count and returns a Slot, whose
 * destructor lowers it through Give. A Slot shares ownership of the budget, so the budget outlives
 * it.
 */
#include "ReplayBudget.h"

namespace blockfall::server {

ReplayBudget::Slot::Slot(std::shared_ptr<ReplayBudget> budget, boost::asio::ip::address client)
    : budget(std::move(budget)), client(std::move(client)) {}

ReplayBudget::Slot::~Slot() { budget->Give(client); }

std::shared_ptr<ReplayBudget> ReplayBudget::Make(std::size_t perClient) {
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<ReplayBudget>(new ReplayBudget(perClient));
}

ReplayBudget::ReplayBudget(std::size_t perClient) : perClient(perClient == 0 ? 1 : perClient) {}

std::unique_ptr<ReplayBudget::Slot> ReplayBudget::Take(const boost::asio::ip::address& client) {
    {
        std::lock_guard lock(mutex);
        // A new client starts at 0, below any limit, so a refusal leaves no zero entry behind.
        std::size_t& replays = held[client];
        if (replays >= perClient) return nullptr;
        ++replays;
    }
    return std::make_unique<Slot>(shared_from_this(), client);
}

void ReplayBudget::Give(const boost::asio::ip::address& client) {
    std::lock_guard lock(mutex);
    const auto found = held.find(client);
    if (found != held.end() && --found->second == 0) held.erase(found);
}

}  // namespace blockfall::server
