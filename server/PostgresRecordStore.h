#pragma once

#include "RecordStore.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;

namespace blockfall::server {

// Records in a PostgreSQL database shared by any number of server processes.
// Nothing is cached: another process may have changed a record since.
class PostgresRecordStore final : public RecordStore {
public:
    // Connects once and creates the table if needed; throws Failure when the
    // database cannot be reached. url is never logged (it may hold a password).
    PostgresRecordStore(std::string url, unsigned maxConnections);
    ~PostgresRecordStore() override;

    std::optional<Record> Find(int level) override;
    std::vector<Record> Records(int maxLevel) override;
    std::shared_ptr<const std::string> FindRun(int level) override;
    // One transaction per batch, its statements pipelined: one round trip.
    std::vector<SubmitResult> SubmitBatch(const std::vector<Record>& records) override;
    bool IsSoleWriter() const override { return false; }

private:
    class Lease;

    pg_conn* Connect();
    pg_conn* Acquire();
    void Release(pg_conn* connection, bool healthy);

    std::string url;
    unsigned maxConnections;
    std::mutex mutex;
    std::condition_variable released;
    std::vector<pg_conn*> idle;
    unsigned openConnections = 0;
};

}  // namespace blockfall::server
