#pragma once

#include "RecordStore.h"
#include "ServerLog.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace blockfall::server {

// The store's one writer (group commit): a thread that takes every write
// queued while the last batch was syncing and submits them as one batch,
// one transaction and one sync, then tells each of them its result. So a
// write is acknowledged only once it is durable, while a burst of writes
// costs one sync rather than one each. The network threads only queue.
class RecordWriter {
public:
    // The result of one queued write: no value when the store failed (see
    // RecordStore::Reachable for whether it could not be reached).
    using Done = std::function<void(std::optional<RecordStore::SubmitResult>)>;

    // At most this many records go into one transaction.
    static constexpr std::size_t MAX_BATCH = 512;

    // maxQueued writes may wait (not counting the batch being written);
    // past that Queue refuses at once.
    RecordWriter(RecordStore& store, std::size_t maxQueued, const ServerLog& log);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // False, and done is not called, when the queue is full or stopped.
    // Otherwise done is called once, on the writer thread, after the
    // record's batch is durable (or failed).
    bool Queue(Record record, Done done);

    // Writes what is queued, then ends the thread; later Queue calls refuse.
    void Stop();

private:
    struct Write {
        Record record;
        Done done;
    };

    void Run();
    void Commit(std::vector<Write>& batch);

    RecordStore& store;
    const std::size_t maxQueued;
    const ServerLog& log;
    std::mutex mutex;
    std::condition_variable queued;
    std::vector<Write> waiting;
    bool stopping = false;
    std::thread thread;
};

}  // namespace blockfall::server
