/*
 * Queue hands each write to a background thread. Run takes writes out under the mutex and passes
 * them to Commit with the mutex released, so callers can go on queueing during a store call.
 * Commit submits the batch as a whole and falls back to single records when that fails. The
 * callbacks run on the writer thread, so a slow one delays the batches after it.
 */
#include "RecordWriter.h"

#include <utility>

namespace blockfall::server {

// A limit of 0 becomes 1, since otherwise Queue would refuse every write. The thread is the last
// member declared, so the mutex, the queue and the flag exist before Run uses them.
RecordWriter::RecordWriter(RecordStore& store, std::size_t maxQueued, const ServerLog& log)
    : store(store), maxQueued(maxQueued == 0 ? 1 : maxQueued), log(log), thread([this] { Run(); }) {}

RecordWriter::~RecordWriter() { Stop(); }

bool RecordWriter::Queue(Record record, Done done) {
    {
        std::lock_guard lock(mutex);
        if (stopping || waiting.size() >= maxQueued) return false;
        waiting.push_back({std::move(record), std::move(done)});
    }
    queued.notify_one();
    return true;
}

void RecordWriter::Stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    queued.notify_one();
    // After an earlier Stop the thread is no longer joinable, so the destructor's call skips the
    // join.
    if (thread.joinable()) thread.join();
}

void RecordWriter::Run() {
    std::vector<Write> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            queued.wait(lock, [&] { return stopping || !waiting.empty(); });
            if (waiting.empty()) return;  // Stopping, and everything is written.
            if (waiting.size() <= MAX_BATCH) {
                batch.swap(waiting);
            } else {
                // The oldest go first: 1300 waiting writes leave as 512, 512 and 276 if no more
                // arrive.
                const auto end = waiting.begin() + static_cast<std::ptrdiff_t>(MAX_BATCH);
                batch.assign(std::make_move_iterator(waiting.begin()), std::make_move_iterator(end));
                waiting.erase(waiting.begin(), end);
            }
        }
        Commit(batch);
        batch.clear();
    }
}

void RecordWriter::Commit(std::vector<Write>& batch) {
    std::vector<Record> records;
    records.reserve(batch.size());
    for (Write& write : batch) records.push_back(std::move(write.record));
    std::vector<RecordStore::SubmitResult> results;
    bool unavailable = false;
    try {
        results = store.SubmitBatch(records);
    } catch (const RecordStore::Unavailable&) {
        unavailable = true;  // The store notes that once, not per batch.
    } catch (const std::exception& failure) {
        log.Message(std::string("store failed: ") + failure.what());
    }
    // A throw leaves results empty, and Run never passes an empty batch, so the sizes then differ.
    // Results pair with writes by index.
    if (results.size() == batch.size()) {
        for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(results[i]);
        return;
    }
    // Alone each would fail the same way.
    if (batch.size() == 1 || unavailable) {
        for (Write& write : batch) write.done(std::nullopt);
        return;
    }
    // One record the store refuses must not cost the others theirs: each
    // is tried alone (a disk that is full fails them all again anyway).
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // Stays empty when Submit throws, which tells the callback of the failure.
        std::optional<RecordStore::SubmitResult> result;
        try {
            result = store.Submit(records[i]);
        } catch (const RecordStore::Unavailable&) {
        } catch (const std::exception& failure) {
            log.Message(std::string("store failed: ") + failure.what());
        }
        batch[i].done(result);
    }
}

}  // namespace blockfall::server
