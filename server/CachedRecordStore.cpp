/*
 * Serves reads from a map filled once from the wrapped store, and passes writes through to that
 * store before updating the map. Readers share the lock; only the map update takes it exclusively.
 */
#include "CachedRecordStore.h"

#include <climits>
#include <mutex>

namespace blockfall::server {

CachedRecordStore::CachedRecordStore(std::unique_ptr<RecordStore> store) : store(std::move(store)) {
    // Another writer could change the store without the map noticing, so such a store is refused
    // before anything is read.
    if (!this->store->IsSoleWriter()) throw Failure("a shared store cannot be cached");
    for (Record& record : this->store->Records(INT_MAX)) records[record.level] = std::move(record);
}

std::optional<Record> CachedRecordStore::Find(int level) {
    std::shared_lock lock(mutex);
    const auto found = records.find(level);
    if (found == records.end()) return std::nullopt;
    return found->second;
}

std::vector<Record> CachedRecordStore::Records(int maxLevel) {
    std::shared_lock lock(mutex);
    std::vector<Record> inOrder;
    for (auto it = records.lower_bound(1); it != records.end() && it->first <= maxLevel; ++it) {
        inOrder.push_back(it->second);
    }
    return inOrder;
}

std::shared_ptr<const std::string> CachedRecordStore::FindRun(int level) {
    std::shared_lock lock(mutex);
    const auto found = records.find(level);
    if (found == records.end() || !found->second.verified) return nullptr;
    return found->second.run;
}

std::vector<RecordStore::SubmitResult> CachedRecordStore::SubmitBatch(const std::vector<Record>& records) {
    // Written without the lock, so reads go on during slow storage. If this throws, the map is
    // unchanged.
    std::vector<SubmitResult> results = store->SubmitBatch(records);
    // Two stored batches can reach this point in either order; the better
    // time wins here too, as it did in the store.
    std::unique_lock lock(mutex);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (results[i] != SubmitResult::Stored) continue;
        const Record& record = records[i];
        const auto found = this->records.find(record.level);
        if (found == this->records.end()) {
            this->records.emplace(record.level, record);
        } else if (record.time < found->second.time) {
            found->second = record;
        }
    }
    return results;
}

}  // namespace blockfall::server
