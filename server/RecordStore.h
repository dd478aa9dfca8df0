#pragma once

#include "Record.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace blockfall::server {

// Where the best times live. Implementations are safe to call from several
// threads at once. Calls may block on disk or network unless
// AnswersFromMemory() says otherwise, so the HTTP loops never make them:
// reads go to worker threads, writes to the one RecordWriter (see
// BestTimeService).
class RecordStore {
public:
    // The store could not do what was asked (disk, database, connection).
    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The store cannot be reached at the moment (the database is down or
    // restarting); asking again later may well succeed.
    class Unavailable : public Failure {
    public:
        using Failure::Failure;
    };

    enum class SubmitResult {
        Stored,  // No record before, or the new time is strictly better.
        Kept,    // The existing record is as good or better; nothing changed.
        // A plain record whose digest was taken before, on any level: a
        // captured request sent again (or re-split into another name and
        // time under the same digest). Nothing changed. A verified record
        // is never Replayed: its run, not the digest, proves it.
        Replayed,
    };

    // The digest a stored record was signed with, worked out again (see
    // RecordDigest). A database made before digests were kept counts those
    // of the records it holds as taken; without it, it starts with none.
    using DigestOf = std::function<std::string(const Record&)>;

    // A SQLite file path (cached in memory, see CachedRecordStore) or a
    // postgresql:// (postgres://) URL. connections bounds how many database
    // connections may be open at once. Throws Failure.
    // A PostgreSQL store opens even while the database is down and answers
    // Unavailable until it comes; noteState gets one line each time the
    // database goes away or comes back. Either store gives it one line for
    // each row it reads and leaves out (see StoredRecord).
    static std::unique_ptr<RecordStore> Open(const std::string& database, unsigned connections,
                                             std::function<void(const std::string&)> noteState = {}, DigestOf digestOf = {});
    static bool IsPostgresUrl(const std::string& database);

    virtual ~RecordStore() = default;
    RecordStore() = default;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    virtual std::optional<Record> Find(int level) = 0;

    // Records of levels 1..maxLevel in level order.
    virtual std::vector<Record> Records(int maxLevel) = 0;

    // The compressed run of the level's record when that record is
    // verified; null otherwise.
    virtual std::shared_ptr<const std::string> FindRun(int level) = 0;

    // True when a verified record of a holder other than holder has a run
    // with these inputs (Record::inputDigest), on any level: one indexed
    // look-up.
    virtual bool RunHeldByAnother(const std::string& inputDigest, const std::string& holder) = 0;

    // Compare and store in one step, so parallel writers, even in other
    // processes, can never replace a better time with a worse one. A stored
    // record takes its verified mark and run along (a plain one clears
    // them). The record's digest is taken in the same step, whatever the
    // result: of plain records signed alike, from any process, exactly one
    // is not Replayed. Durable when it returns.
    SubmitResult Submit(const Record& record) { return SubmitBatch({record}).front(); }

    // Submit for each record in order, as one transaction with one sync:
    // all of them are durable when it returns, or none is stored and it
    // throws Failure. One result per record, in the same order; a level may
    // appear more than once (each is compared with the one before it).
    virtual std::vector<SubmitResult> SubmitBatch(const std::vector<Record>& records) = 0;

    // True when no other process can write this store while it is open, so
    // its records may be cached in memory.
    virtual bool IsSoleWriter() const = 0;

    // True when Find and Records never block (they read memory only).
    virtual bool AnswersFromMemory() const { return false; }

    // Throws Failure (Unavailable when unreachable) unless the store
    // answers now. May block like Find, within the same bound.
    virtual void Check() {}

    // False while the store is known to be unreachable: a failed call was
    // then Unavailable rather than a fault of its own.
    virtual bool Reachable() const { return true; }
};

}  // namespace blockfall::server
