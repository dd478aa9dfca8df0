/*
 * An in-memory record store whose writes can be held at a gate, so that a test decides when a
 * batch goes through. SubmitBatch announces its arrival and waits until Open is called; meanwhile
 * a test can look at the store or queue more work. One mutex guards all the state, and one
 * condition variable serves both directions.
 */
#include "GatedStore.h"

namespace blockfall::server::test {

std::optional<Record> GatedStore::Find(int level) {
    std::lock_guard lock(mutex);
    const auto found = records.find(level);
    if (found == records.end()) return std::nullopt;
    return found->second;
}

std::vector<Record> GatedStore::Records(int maxLevel) {
    std::lock_guard lock(mutex);
    std::vector<Record> inOrder;
    for (const auto& [level, record] : records) {
        if (level >= 1 && level <= maxLevel) inOrder.push_back(record);
    }
    return inOrder;
}

// Hands out a run only if its record is verified; otherwise the result is null.
std::shared_ptr<const std::string> GatedStore::FindRun(int level) {
    std::lock_guard lock(mutex);
    const auto found = records.find(level);
    return found != records.end() && found->second.verified ? found->second.run : nullptr;
}

std::vector<RecordStore::SubmitResult> GatedStore::SubmitBatch(const std::vector<Record>& batch) {
    std::unique_lock lock(mutex);
    batchAtGate = true;
    changed.notify_all();
    // Waiting releases the mutex, so the other methods work while a batch is held. If the gate is
    // already open the mutex is never released here, so WaitForBatchAtGate can count on seeing a
    // batch only while the gate is closed.
    changed.wait(lock, [&] { return open; });
    batchAtGate = false;
    batchSizes.push_back(batch.size());
    // All names are checked before the first write, so a refused record fails the whole batch and
    // leaves the records unchanged. The size of the batch has been noted by then.
    for (const Record& record : batch) {
        if (refused.count(record.name)) throw Failure("refused " + record.name);
    }
    std::vector<SubmitResult> results;
    for (const Record& record : batch) {
        const auto found = records.find(record.level);
        // Strictly less, so a tie keeps the holder. Records earlier in the same batch already
        // count.
        const bool better = found == records.end() || record.time < found->second.time;
        if (better) records[record.level] = record;
        results.push_back(better ? SubmitResult::Stored : SubmitResult::Kept);
    }
    return results;
}

void GatedStore::Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
}

void GatedStore::Close() {
    std::lock_guard lock(mutex);
    open = false;
}

void GatedStore::WaitForBatchAtGate() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return batchAtGate; });
}

bool GatedStore::IsBatchAtGate() {
    std::lock_guard lock(mutex);
    return batchAtGate;
}

void GatedStore::Refuse(const std::string& name) {
    std::lock_guard lock(mutex);
    refused.insert(name);
}

std::vector<std::size_t> GatedStore::BatchSizes() {
    std::lock_guard lock(mutex);
    return batchSizes;
}

}  // namespace blockfall::server::test
