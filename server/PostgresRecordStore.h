#pragma once

#include "RecordStore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct pg_conn;

namespace blockfall::server {

// Records in a PostgreSQL database shared by any number of server processes.
// Nothing is cached: another process may have changed a record since.
class PostgresRecordStore final : public RecordStore {
public:
    enum StartMode {
        RequireDatabase,  // The constructor throws Failure when the database cannot be reached.
        StartWhenDown,    // It opens anyway; calls are Unavailable until the database comes.
    };

    // How long a call waits for a free connection before it is Unavailable.
    static constexpr std::chrono::milliseconds ACQUIRE_WAIT{2000};
    // While the database is unreachable a new connection is tried after
    // this long, doubled on each failure up to MAX_BACK_OFF; calls in
    // between are Unavailable at once.
    static constexpr std::chrono::milliseconds FIRST_BACK_OFF{100};
    static constexpr std::chrono::milliseconds MAX_BACK_OFF{2000};

    // Connects once and creates the tables if needed. url is never logged
    // (it may hold a password). noteState gets one line each time the
    // database goes away or comes back, never one per call. A database made
    // before digests were kept counts the digestOf of its records as taken,
    // on the first connection of any server that sees it so.
    PostgresRecordStore(std::string url, unsigned maxConnections, StartMode mode = RequireDatabase,
                        std::function<void(const std::string&)> noteState = {}, DigestOf digestOf = {});
    ~PostgresRecordStore() override;

    std::optional<Record> Find(int level) override;
    std::vector<Record> Records(int maxLevel) override;
    std::shared_ptr<const std::string> FindRun(int level) override;
    bool RunHeldByAnother(const std::string& inputDigest, const std::string& holder) override;
    // One transaction per batch, its statements pipelined: one round trip.
    std::vector<SubmitResult> SubmitBatch(const std::vector<Record>& records) override;
    bool IsSoleWriter() const override { return false; }
    void Check() override;
    bool Reachable() const override { return reachable; }

private:
    class Lease;

    pg_conn* Connect();
    // Takes the digests of the records stored, inside Connect's schema
    // transaction; on a fault closes connection and throws Failure.
    void SeedDigests(pg_conn* connection);
    // An idle connection, or a new one; throws Unavailable when none can be
    // had within ACQUIRE_WAIT or the database is unreachable.
    pg_conn* Acquire();
    void Release(pg_conn* connection, bool healthy);
    // The state changes; called with mutex held.
    void NoteReachable();
    void NoteUnreachable(const std::string& error);
    // True, with one line the first time for its level, when a row read
    // back is no record (see StoredRecord).
    bool LeftOut(const Record& record);

    std::string url;
    unsigned maxConnections;
    std::function<void(const std::string&)> noteState;
    DigestOf digestOf;
    std::mutex mutex;
    std::condition_variable released;
    std::vector<pg_conn*> idle;
    // Every connection open, idle or leased.
    unsigned openConnections = 0;
    std::atomic<bool> reachable{true};
    // While unreachable: one caller at a time tries to connect, not before
    // nextAttempt.
    bool connecting = false;
    std::chrono::steady_clock::time_point nextAttempt;
    std::chrono::milliseconds backOff{0};
    // Levels whose row has been noted as left out. Guarded by mutex.
    std::set<int> notedFaults;
};

}  // namespace blockfall::server
