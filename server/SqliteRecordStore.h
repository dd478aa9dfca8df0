#pragma once

#include "RecordStore.h"

#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace blockfall::server {

// One SQLite file, written by one server process only: the lock file beside
// it (FILE.lock) is held while the server runs, so a second server on it
// refuses to start, which is what makes an in-memory cache of its records
// correct. Other processes may read it meanwhile (a backup).
// Writes are durable when SubmitBatch returns: WAL journal,
// synchronous=FULL, one sync per batch.
class SqliteRecordStore final : public RecordStore {
public:
    // Throws Failure with a readable message when the file cannot be opened,
    // is not a records database, or is in use by another process. A file
    // made before digests were kept counts the digestOf of its records as
    // taken.
    explicit SqliteRecordStore(const std::string& path, DigestOf digestOf = {});
    ~SqliteRecordStore() override;

    std::optional<Record> Find(int level) override;
    std::vector<Record> Records(int maxLevel) override;
    std::shared_ptr<const std::string> FindRun(int level) override;
    bool RunHeldByAnother(const std::string& inputDigest, const std::string& holder) override;
    std::vector<SubmitResult> SubmitBatch(const std::vector<Record>& records) override;
    bool IsSoleWriter() const override { return true; }

private:
    void Execute(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    [[noreturn]] void Fail(const char* what);
    void Close();
    // Records with mutex held (or before the store is shared).
    std::vector<Record> ReadRecords(int maxLevel);
    // Takes digest; false when it had been taken before.
    bool Accept(const std::string& digest);

    std::string path;
    std::mutex mutex;   // One connection; SQLite serialises writers anyway.
    int lockFile = -1;  // flock'ed while open.
    sqlite3* database = nullptr;
    sqlite3_stmt* findStatement = nullptr;
    sqlite3_stmt* runStatement = nullptr;
    sqlite3_stmt* recordsStatement = nullptr;
    sqlite3_stmt* heldStatement = nullptr;
    sqlite3_stmt* acceptStatement = nullptr;
    sqlite3_stmt* submitStatement = nullptr;
};

}  // namespace blockfall::server
