#include "CachedRecordStore.h"

#include <climits>
#include <mutex>

namespace blockfall::server {

CachedRecordStore::CachedRecordStore(std::unique_ptr<RecordStore> store) : store(std::move(store))
{
    if (!this->store->IsSoleWriter()) throw Failure("a shared store cannot be cached");
    for (Record& record : this->store->Records(INT_MAX)) records[record.level] = std::move(record);
}

std::optional<Record> CachedRecordStore::Find(int level)
{
    std::shared_lock lock(mutex);
    const auto found = records.find(level);
    if (found == records.end()) return std::nullopt;
    return found->second;
}

std::vector<Record> CachedRecordStore::Records(int maxLevel)
{
    std::shared_lock lock(mutex);
    std::vector<Record> inOrder;
    for (auto it = records.lower_bound(1); it != records.end() && it->first <= maxLevel; ++it) {
        inOrder.push_back(it->second);
    }
    return inOrder;
}

std::shared_ptr<const std::string> CachedRecordStore::FindRun(int level)
{
    std::shared_lock lock(mutex);
    const auto found = records.find(level);
    if (found == records.end() || !found->second.verified) return nullptr;
    return found->second.run;
}

RecordStore::SubmitResult CachedRecordStore::Submit(const Record& record)
{
    const SubmitResult result = store->Submit(record);
    if (result == SubmitResult::Stored) {
        // Two stored writes can reach this point in either order; the
        // better time wins here too, as it did in the store.
        std::unique_lock lock(mutex);
        const auto found = records.find(record.level);
        if (found == records.end() || record.time < found->second.time) records[record.level] = record;
    }
    return result;
}

} // namespace blockfall::server
