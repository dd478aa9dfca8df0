/*
 * Mirrors a store's records in a map by level, filled at construction and then updated by
 * SubmitBatch after the wrapped store has answered. A second index, from input digest to level,
 * lets RunHeldByAnother find equal runs without a scan, so the two must change together under the
 * exclusive lock. Reads take the shared lock and return nothing that refers into the map.
 */
#include "CachedRecordStore.h"

#include <climits>
#include <mutex>

namespace blockfall::server {

CachedRecordStore::CachedRecordStore(std::unique_ptr<RecordStore> store) : store(std::move(store)) {
    if (!this->store->IsSoleWriter()) throw Failure("a shared store cannot be cached");
    for (Record& record : this->store->Records(INT_MAX)) {
        // Indexed first, because the next line moves the record away, digest included.
        if (record.verified && !record.inputDigest.empty()) levelsByInputs.emplace(record.inputDigest, record.level);
        records[record.level] = std::move(record);
    }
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

bool CachedRecordStore::RunHeldByAnother(const std::string& inputDigest, const std::string& holder) {
    std::shared_lock lock(mutex);
    const auto [first, last] = levelsByInputs.equal_range(inputDigest);
    for (auto it = first; it != last; ++it) {
        // Records are replaced but never erased, so at always finds the level.
        if (records.at(it->second).name != holder) return true;
    }
    return false;
}

std::vector<RecordStore::SubmitResult> CachedRecordStore::SubmitBatch(const std::vector<Record>& records) {
    // Runs before the lock is taken, so readers are not held up by the write; if it throws, memory
    // stays as it was.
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
            // Must come before the assignment, which overwrites the digest that Forget looks up.
            Forget(found->second);
            found->second = record;
        } else {
            continue;
        }
        if (record.verified && record.run && !record.inputDigest.empty()) {
            levelsByInputs.emplace(record.inputDigest, record.level);
        }
    }
    return results;
}

void CachedRecordStore::Forget(const Record& replaced) {
    const auto [first, last] = levelsByInputs.equal_range(replaced.inputDigest);
    for (auto it = first; it != last; ++it) {
        // Levels can share a digest: with entries for 3 and 7, replacing level 3 erases its pair
        // and leaves 7.
        if (it->second == replaced.level) {
            levelsByInputs.erase(it);
            return;
        }
    }
}

}  // namespace blockfall::server
