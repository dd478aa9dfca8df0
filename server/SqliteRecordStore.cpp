#include "SqliteRecordStore.h"

#include "StoredRecord.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace blockfall::server {

namespace {

constexpr const char* CREATE_TABLE_SQL =
    "CREATE TABLE IF NOT EXISTS best_times ("
    " level INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " seconds REAL NOT NULL,"
    " verified INTEGER NOT NULL DEFAULT 0,"
    " run BLOB,"
    " input_digest TEXT)";
// Columns added since the first release, for files made before them; their
// defaults leave old records plain.
constexpr struct {
    const char* name;
    const char* sql;
} ADDED_COLUMNS[] = {
    {"verified", "ALTER TABLE best_times ADD COLUMN verified INTEGER NOT NULL DEFAULT 0"},
    {"run", "ALTER TABLE best_times ADD COLUMN run BLOB"},
    {"input_digest", "ALTER TABLE best_times ADD COLUMN input_digest TEXT"},
};
constexpr const char* COLUMNS_SQL = "SELECT name FROM pragma_table_info('best_times')";
// Makes the copy check one look-up; only verified records have a digest.
constexpr const char* CREATE_INPUT_INDEX_SQL =
    "CREATE INDEX IF NOT EXISTS best_times_input_digest ON best_times (input_digest) WHERE input_digest IS NOT NULL";
// Every digest a record was taken under, on any level; kept for good.
constexpr const char* DIGESTS_TABLE_SQL = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'accepted_digests'";
constexpr const char* CREATE_DIGESTS_SQL = "CREATE TABLE accepted_digests (digest TEXT PRIMARY KEY) WITHOUT ROWID";
constexpr const char* ACCEPT_SQL = "INSERT OR IGNORE INTO accepted_digests (digest) VALUES (?1)";
constexpr const char* FIND_SQL = "SELECT level, name, seconds, verified FROM best_times WHERE level = ?1";
constexpr const char* RECORDS_SQL =
    "SELECT level, name, seconds, verified, run, input_digest FROM best_times WHERE level BETWEEN 1 AND ?1 ORDER BY level";
constexpr const char* RUN_SQL = "SELECT run FROM best_times WHERE level = ?1 AND verified <> 0 AND run IS NOT NULL";
constexpr const char* HELD_SQL = "SELECT 1 FROM best_times WHERE input_digest = ?1 AND verified <> 0 AND name <> ?2 LIMIT 1";
// The WHERE of the upsert is the whole rule: only a strictly smaller time
// replaces a record, decided inside the one statement.
constexpr const char* SUBMIT_SQL =
    "INSERT INTO best_times (level, name, seconds, verified, run, input_digest) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
    " ON CONFLICT (level) DO UPDATE SET name = excluded.name, seconds = excluded.seconds,"
    " verified = excluded.verified, run = excluded.run, input_digest = excluded.input_digest"
    " WHERE excluded.seconds < best_times.seconds";
// Over a row that was left out (see StoredRecord): whatever it holds.
constexpr const char* REPLACE_SQL =
    "INSERT OR REPLACE INTO best_times (level, name, seconds, verified, run, input_digest) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

// RAII reset so a statement is ready for its next use whatever happens.
struct StatementUse {
    sqlite3_stmt* statement;
    ~StatementUse() {
        // Also ends the read of a statement that was stepped just once and still stands on its
        // row. The return value only repeats the error of the last step, so it is ignored.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// Row callback for sqlite3_exec. Returning anything but 0 would abort the query.
int ReadFirstColumn(void* target, int columns, char** values, char**) {
    if (columns > 0 && values[0]) *static_cast<std::string*>(target) = values[0];
    return 0;
}

int CollectFirstColumn(void* target, int columns, char** values, char**) {
    if (columns > 0 && values[0]) static_cast<std::vector<std::string>*>(target)->push_back(values[0]);
    return 0;
}

// SQLite gives a null pointer for a blob of length zero, so that case becomes an empty string. A
// null result means the column holds no blob at all.
std::shared_ptr<const std::string> ReadRun(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) != SQLITE_BLOB) return nullptr;
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return std::make_shared<const std::string>(bytes ? bytes : "",
                                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The verified mark, run and input digest of a record, as parameters 4 to 6
// of the upsert.
void BindMark(sqlite3_stmt* statement, const Record& record) {
    const bool verified = record.verified && record.run;
    sqlite3_bind_int(statement, 4, record.verified ? 1 : 0);
    if (verified) {
        sqlite3_bind_blob(statement, 5, record.run->data(), static_cast<int>(record.run->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(statement, 5);
    }
    if (verified && !record.inputDigest.empty()) {
        sqlite3_bind_text(statement, 6, record.inputDigest.data(), static_cast<int>(record.inputDigest.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(statement, 6);
    }
}

std::string ReadText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// How long a statement waits for a lock another connection holds (a backup
// starting to read) before it fails; milliseconds.
constexpr int BUSY_TIMEOUT_MS = 5000;

// The lock file of a database: beside the file the path finally names, so
// two paths to one database (a symlink, a relative path) share it.
std::string LockPathOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return (error ? std::filesystem::path(path) : resolved).string() + ".lock";
}

}  // namespace

SqliteRecordStore::SqliteRecordStore(const std::string& path, DigestOf digestOf,
                                     std::function<void(const std::string&)> noteFault)
    : path(path), noteFault(std::move(noteFault)) {
    // One server per file, as the in-memory cache of the records needs: an
    // flock on a file of its own (never the database, whose POSIX locks
    // SQLite owns and any close of ours would drop), held while the store
    // is open and let go by the kernel when the process dies. Readers such
    // as a backup take no part in it.
    const std::string lockPath = LockPathOf(path);
    lockFile = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFile < 0) throw Failure("cannot open " + lockPath + ": " + std::strerror(errno));
    if (::flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(lockFile);
        if (cause == EWOULDBLOCK) throw Failure(path + " is in use by another process (another blockfall-server?)");
        throw Failure("cannot lock " + lockPath + ": " + std::strerror(cause));
    }
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = database ? sqlite3_errmsg(database) : "out of memory";
        sqlite3_close(database);
        database = nullptr;
        ::close(lockFile);
        throw Failure("cannot open " + path + ": " + message);
    }
    try {
        // Normal locking: other processes may read the file while the
        // server runs (sqlite3's .backup, the backup API).
        sqlite3_busy_timeout(database, BUSY_TIMEOUT_MS);
        std::string journalMode;
        if (sqlite3_exec(database, "PRAGMA journal_mode = WAL", &ReadFirstColumn, &journalMode, nullptr) != SQLITE_OK) {
            Fail("set WAL journal");
        }
        if (journalMode != "wal") throw Failure(path + ": cannot use a WAL journal here (got " + journalMode + ")");
        Execute("PRAGMA synchronous = FULL");
        // Checkpoints every 64 MiB of log rather than 4: each taken digest
        // lands on a page of its own in its index, and copying those pages
        // back every 4 MiB held the writer more than the writes did (55-60k
        // durable writes a second here against 35-45k).
        Execute("PRAGMA wal_autocheckpoint = 16384");
        Execute("BEGIN EXCLUSIVE");
        Execute(CREATE_TABLE_SQL);
        std::vector<std::string> columns;
        if (sqlite3_exec(database, COLUMNS_SQL, &CollectFirstColumn, &columns, nullptr) != SQLITE_OK) Fail("read columns");
        for (const auto& added : ADDED_COLUMNS) {
            if (std::find(columns.begin(), columns.end(), added.name) == columns.end()) Execute(added.sql);
        }
        Execute(CREATE_INPUT_INDEX_SQL);
        std::string digestsTables;
        if (sqlite3_exec(database, DIGESTS_TABLE_SQL, &ReadFirstColumn, &digestsTables, nullptr) != SQLITE_OK) {
            Fail("look for the digests");
        }
        findStatement = Prepare(FIND_SQL);
        runStatement = Prepare(RUN_SQL);
        recordsStatement = Prepare(RECORDS_SQL);
        heldStatement = Prepare(HELD_SQL);
        submitStatement = Prepare(SUBMIT_SQL);
        replaceStatement = Prepare(REPLACE_SQL);
        const bool digestsAreNew = digestsTables == "0";
        if (digestsAreNew) Execute(CREATE_DIGESTS_SQL);
        acceptStatement = Prepare(ACCEPT_SQL);
        // The records held so far were taken under digests that were not
        // kept then; worked out again they count as taken, so that none of
        // them can be sent again elsewhere.
        if (digestsAreNew && digestOf) {
            for (const Record& record : ReadRecords(INT_MAX)) Accept(digestOf(record));
        }
        Execute("COMMIT");
    } catch (...) {
        Close();
        throw;
    }
}

SqliteRecordStore::~SqliteRecordStore() { Close(); }

void SqliteRecordStore::Close() {
    for (sqlite3_stmt* statement :
         {findStatement, runStatement, recordsStatement, heldStatement, acceptStatement, submitStatement, replaceStatement}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    database = nullptr;
    // Last: the file is checkpointed and closed by now.
    if (lockFile >= 0) ::close(lockFile);
    lockFile = -1;
}

bool SqliteRecordStore::Accept(const std::string& digest) {
    StatementUse use{acceptStatement};
    sqlite3_bind_text(acceptStatement, 1, digest.data(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(acceptStatement) != SQLITE_DONE) Fail("take digest");
    return sqlite3_changes(database) > 0;
}

void SqliteRecordStore::Fail(const char* what) {
    const int code = sqlite3_errcode(database);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        throw Failure(path + ": " + what + ": the file stayed locked by another process");
    }
    throw Failure(path + ": " + what + ": " + sqlite3_errmsg(database));
}

void SqliteRecordStore::Execute(const char* sql) {
    if (sqlite3_exec(database, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
}

sqlite3_stmt* SqliteRecordStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(database, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        Fail("prepare");
    }
    return statement;
}

std::optional<Record> SqliteRecordStore::ReadRecord(sqlite3_stmt* statement, int first, long long level) {
    Record record;
    const char* fault = nullptr;
    if (level < 1 || level > INT_MAX) {
        fault = "level is not a level number";
    } else {
        record.level = static_cast<int>(level);
        // A damaged file may hold any type in any column: a name that is
        // not text, or a time that is not a number, is no record. The types
        // are taken before a read converts the values.
        const int nameType = sqlite3_column_type(statement, first);
        const int timeType = sqlite3_column_type(statement, first + 1);
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, first));
        record.name.assign(name ? name : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, first)));
        record.time = timeType == SQLITE_FLOAT || timeType == SQLITE_INTEGER
                          ? static_cast<float>(sqlite3_column_double(statement, first + 1))
                          : NAN;
        record.verified = sqlite3_column_int(statement, first + 2) != 0;
        if (nameType != SQLITE_TEXT) {
            fault = "name is not text";
        } else {
            fault = StoredRecord::Fault(record);
        }
    }
    if (!fault) return record;
    // One line a row, however often it is read.
    const bool noted = level >= 1 && level <= INT_MAX && !leftOut.insert(static_cast<int>(level)).second;
    if (noteFault && !noted) noteFault(StoredRecord::Note(path, level, fault));
    return std::nullopt;
}

std::optional<Record> SqliteRecordStore::Find(int level) {
    std::lock_guard lock(mutex);
    StatementUse use{findStatement};
    sqlite3_bind_int(findStatement, 1, level);
    const int step = sqlite3_step(findStatement);
    if (step == SQLITE_DONE) return std::nullopt;
    if (step != SQLITE_ROW) Fail("find");
    return ReadRecord(findStatement, 1, level);
}

std::vector<Record> SqliteRecordStore::Records(int maxLevel) {
    std::lock_guard lock(mutex);
    return ReadRecords(maxLevel);
}

std::vector<Record> SqliteRecordStore::ReadRecords(int maxLevel) {
    StatementUse use{recordsStatement};
    sqlite3_bind_int(recordsStatement, 1, maxLevel);
    std::vector<Record> records;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(recordsStatement)) == SQLITE_ROW) {
        auto record = ReadRecord(recordsStatement, 1, sqlite3_column_int64(recordsStatement, 0));
        if (!record) continue;
        if (record->verified) {
            record->run = ReadRun(recordsStatement, 4);
            record->inputDigest = ReadText(recordsStatement, 5);
        }
        records.push_back(std::move(*record));
    }
    if (step != SQLITE_DONE) Fail("read records");
    return records;
}

std::shared_ptr<const std::string> SqliteRecordStore::FindRun(int level) {
    std::lock_guard lock(mutex);
    StatementUse use{runStatement};
    sqlite3_bind_int(runStatement, 1, level);
    const int step = sqlite3_step(runStatement);
    if (step == SQLITE_DONE) return nullptr;
    if (step != SQLITE_ROW) Fail("find run");
    if (leftOut.count(level)) return nullptr;
    return ReadRun(runStatement, 0);
}

bool SqliteRecordStore::RunHeldByAnother(const std::string& inputDigest, const std::string& holder) {
    std::lock_guard lock(mutex);
    StatementUse use{heldStatement};
    sqlite3_bind_text(heldStatement, 1, inputDigest.data(), static_cast<int>(inputDigest.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(heldStatement, 2, holder.data(), static_cast<int>(holder.size()), SQLITE_TRANSIENT);
    const int step = sqlite3_step(heldStatement);
    if (step != SQLITE_ROW && step != SQLITE_DONE) Fail("look for the run");
    return step == SQLITE_ROW;
}

std::vector<RecordStore::SubmitResult> SqliteRecordStore::SubmitBatch(const std::vector<Record>& records) {
    std::lock_guard lock(mutex);
    std::vector<SubmitResult> results;
    results.reserve(records.size());
    // Left-out rows this batch replaces; they count as rows again once it commits.
    std::set<int> replaced;
    Execute("BEGIN IMMEDIATE");
    try {
        for (const Record& record : records) {
            // Taken first and whatever follows; a plain record under a
            // digest taken before changes nothing.
            if (!record.digest.empty() && !Accept(record.digest) && !record.verified) {
                results.push_back(SubmitResult::Replayed);
                continue;
            }
            const bool overLeftOut = leftOut.count(record.level) && !replaced.count(record.level);
            sqlite3_stmt* statement = overLeftOut ? replaceStatement : submitStatement;
            StatementUse use{statement};
            sqlite3_bind_int(statement, 1, record.level);
            sqlite3_bind_text(statement, 2, record.name.data(), static_cast<int>(record.name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(statement, 3, static_cast<double>(record.time));
            BindMark(statement, record);
            if (sqlite3_step(statement) != SQLITE_DONE) Fail("store record");
            results.push_back(sqlite3_changes(database) > 0 ? SubmitResult::Stored : SubmitResult::Kept);
            if (overLeftOut) replaced.insert(record.level);
        }
        // The one sync of the batch: the WAL frames reach the disk here.
        Execute("COMMIT");
    } catch (...) {
        sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    for (int level : replaced) leftOut.erase(level);
    return results;
}

}  // namespace blockfall::server
