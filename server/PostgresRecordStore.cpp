#include "PostgresRecordStore.h"

#include "StoredRecord.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace blockfall::server {

namespace {

constexpr const char* CREATE_TABLE_SQL =
    "CREATE TABLE IF NOT EXISTS best_times ("
    " level integer PRIMARY KEY,"
    " name text NOT NULL,"
    " seconds double precision NOT NULL,"
    " verified boolean NOT NULL DEFAULT false,"
    " run bytea,"
    " input_digest text)";
// Databases made before runs were kept gain their columns; old records stay plain.
constexpr const char* ADD_COLUMNS_SQL =
    "ALTER TABLE best_times ADD COLUMN IF NOT EXISTS verified boolean NOT NULL DEFAULT false,"
    " ADD COLUMN IF NOT EXISTS run bytea, ADD COLUMN IF NOT EXISTS input_digest text";
// Makes the copy check one look-up; only verified records have a digest.
constexpr const char* CREATE_INPUT_INDEX_SQL =
    "CREATE INDEX IF NOT EXISTS best_times_input_digest ON best_times (input_digest) WHERE input_digest IS NOT NULL";
// Every digest a record was taken under, on any level, by any server; kept for good.
constexpr const char* DIGESTS_MISSING_SQL = "SELECT to_regclass('accepted_digests') IS NULL";
constexpr const char* CREATE_DIGESTS_SQL = "CREATE TABLE accepted_digests (digest text PRIMARY KEY)";
constexpr const char* SEED_RECORDS_SQL = "SELECT level, name, seconds, verified FROM best_times";
constexpr const char* SEED_DIGEST_SQL = "INSERT INTO accepted_digests (digest) VALUES ($1) ON CONFLICT DO NOTHING";
// Several servers may start at once against a new database: CREATE TABLE IF
// NOT EXISTS alone can still collide, so they take turns.
constexpr const char* SCHEMA_LOCK_SQL = "SELECT pg_advisory_xact_lock(1651797868)";
constexpr const char* FIND_SQL = "SELECT name, seconds, verified FROM best_times WHERE level = $1";
// Runs stay in the database: a table read never carries them.
constexpr const char* RECORDS_SQL =
    "SELECT level, name, seconds, verified FROM best_times WHERE level BETWEEN 1 AND $1 ORDER BY level";
constexpr const char* RUN_SQL = "SELECT run FROM best_times WHERE level = $1 AND verified AND run IS NOT NULL";
constexpr const char* HELD_SQL = "SELECT 1 FROM best_times WHERE input_digest = $1 AND verified AND name <> $2 LIMIT 1";
// Take the digest, then compare and store, in one statement: the unique
// digest and row locking inside the upsert make parallel writers from any
// process take each digest once and keep the smallest time. A plain record
// ($4 false) under a digest taken before ($6, empty: none) stores nothing.
// Its one row: whether the digest was new, whether the record was stored.
constexpr const char* SUBMIT_SQL =
    "WITH accepted AS ("
    " INSERT INTO accepted_digests (digest) SELECT $6::text WHERE $6::text <> ''"
    " ON CONFLICT DO NOTHING RETURNING 1),"
    " stored AS ("
    " INSERT INTO best_times (level, name, seconds, verified, run, input_digest)"
    " SELECT $1::integer, $2::text, $3::double precision, $4::boolean, $5::bytea, $7::text"
    " WHERE $4::boolean OR $6::text = '' OR EXISTS (SELECT 1 FROM accepted)"
    " ON CONFLICT (level) DO UPDATE SET name = excluded.name, seconds = excluded.seconds,"
    " verified = excluded.verified, run = excluded.run, input_digest = excluded.input_digest"
    " WHERE excluded.seconds < best_times.seconds"
    // A stored time no float holds above 0 (written by hand, or NaN) is no
    // record (see StoredRecord): anything replaces it.
    " OR NOT (best_times.seconds BETWEEN 1.401298464324817e-45 AND 3.4028234663852886e+38)"
    " RETURNING 1)"
    " SELECT $6::text = '' OR EXISTS (SELECT 1 FROM accepted), EXISTS (SELECT 1 FROM stored)";

using ResultPointer = std::unique_ptr<PGresult, decltype(&PQclear)>;

ResultPointer Wrap(PGresult* result) { return ResultPointer(result, &PQclear); }

bool Succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// libpq's messages end in a line break.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string ErrorText(pg_conn* connection) { return Trimmed(PQerrorMessage(connection)); }

// libpq names the server's socket or host before the reason
// ("connection to server on socket \"...\" failed: REASON"); the log never
// holds a database address, so only the reason is kept.
std::string WithoutAddress(const std::string& error) {
    constexpr std::string_view FAILED = "failed: ";
    const std::size_t at = error.rfind(FAILED);
    std::string reason = at == std::string::npos ? error : error.substr(at + FAILED.size());
    // One log line: libpq adds hints on lines of their own.
    std::string line;
    for (char c : reason) {
        const bool blank = c == '\n' || c == '\t' || c == ' ';
        if (!blank) {
            line.push_back(c);
        } else if (!line.empty() && line.back() != ' ') {
            line.push_back(' ');
        }
    }
    return line;
}

std::string ResultErrorText(const PGresult* result, pg_conn* connection) {
    const std::string text = Trimmed(PQresultErrorMessage(result));
    return text.empty() ? ErrorText(connection) : text;
}

// 17 digits: the double holding the float goes over exactly.
std::string TimeParameter(float time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(time));
    return text;
}

// bytea in its text form, "\\x" and two hex digits a byte.
std::string ByteaText(const std::string& bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + 2 * bytes.size());
    for (unsigned char byte : bytes) {
        text.push_back(DIGITS[byte >> 4]);
        text.push_back(DIGITS[byte & 0xF]);
    }
    return text;
}

// A boolean column in text form.
bool ReadBool(const char* text) { return text[0] == 't'; }

float ReadTime(const char* text) {
    double value = 0.0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return static_cast<float>(value);
}

// A row of level, name, seconds, verified.
Record ReadRecordRow(const PGresult* rows, int row) {
    Record record;
    record.level = std::atoi(PQgetvalue(rows, row, 0));
    record.name = PQgetvalue(rows, row, 1);
    record.time = ReadTime(PQgetvalue(rows, row, 2));
    record.verified = ReadBool(PQgetvalue(rows, row, 3));
    return record;
}

}  // namespace

// A pooled connection for the length of one call; a broken one is dropped.
class PostgresRecordStore::Lease {
public:
    explicit Lease(PostgresRecordStore& store) : store(store), connection(store.Acquire()) {}
    ~Lease() {
        if (connection) store.Release(connection, PQstatus(connection) == CONNECTION_OK);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    // Runs a prepared statement; one retry on a fresh connection when the
    // old one had died (the database restarted, an idle link was cut). Every
    // statement here is safe to repeat: the upsert keeps the best time.
    ResultPointer Run(const char* statement, int parameterCount, const char* const* parameters) {
        for (int attempt = 0;; ++attempt) {
            ResultPointer result = Wrap(PQexecPrepared(connection, statement, parameterCount, parameters, nullptr, nullptr, 0));
            if (result && Succeeded(result.get())) return result;
            if (attempt == 0 && PQstatus(connection) == CONNECTION_BAD) {
                store.Release(std::exchange(connection, nullptr), false);
                connection = store.Acquire();
                continue;
            }
            const std::string error = "PostgreSQL " + std::string(statement) + ": " + WithoutAddress(ErrorText(connection));
            if (PQstatus(connection) == CONNECTION_BAD) throw Unavailable(error);
            throw Failure(error);
        }
    }

    // SubmitBatch's transaction, with the same one retry as Run. A batch
    // that committed just before its connection died is repeated: its
    // records are then kept (plain ones answered as replayed, their digest
    // being taken) rather than stored, and nothing is lost.
    std::vector<SubmitResult> RunBatch(const std::vector<Record>& records) {
        for (int attempt = 0;; ++attempt) {
            std::string error;
            if (auto results = Pipeline(records, error)) return std::move(*results);
            if (attempt == 0 && PQstatus(connection) == CONNECTION_BAD) {
                store.Release(std::exchange(connection, nullptr), false);
                connection = store.Acquire();
                continue;
            }
            if (!connection || PQstatus(connection) == CONNECTION_BAD) throw Unavailable("PostgreSQL submit: " + error);
            throw Failure("PostgreSQL submit: " + error);
        }
    }

private:
    // BEGIN, one upsert per record and COMMIT sent together, then their
    // results read in order. No value (and error set) when any failed; the
    // transaction is then rolled back.
    std::optional<std::vector<SubmitResult>> Pipeline(const std::vector<Record>& records, std::string& error) {
        if (PQenterPipelineMode(connection) != 1) {
            error = ErrorText(connection);
            return std::nullopt;
        }
        // Level, time and run of each record, kept alive until sent (reserved:
        // the parameters point into them).
        std::vector<std::string> texts;
        texts.reserve(4 * records.size());
        bool sent = PQsendQueryParams(connection, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        for (const Record& record : records) {
            if (!sent) break;
            const bool verified = record.verified && record.run;
            const std::string& level = texts.emplace_back(std::to_string(record.level));
            const std::string& time = texts.emplace_back(TimeParameter(record.time));
            const std::string& run = texts.emplace_back(verified ? ByteaText(*record.run) : std::string());
            const std::string& inputs = texts.emplace_back(verified ? record.inputDigest : std::string());
            const char* parameters[] = {level.c_str(),
                                        record.name.c_str(),
                                        time.c_str(),
                                        verified ? "true" : "false",
                                        verified ? run.c_str() : nullptr,
                                        record.digest.c_str(),
                                        inputs.empty() ? nullptr : inputs.c_str()};
            sent = PQsendQueryPrepared(connection, "submit", 7, parameters, nullptr, nullptr, 0) == 1;
        }
        sent = sent && PQsendQueryParams(connection, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        sent = sent && PQpipelineSync(connection) == 1;
        if (!sent) {
            error = ErrorText(connection);
            Discard();
            return std::nullopt;
        }

        std::vector<SubmitResult> results;
        results.reserve(records.size());
        bool good = true;
        // Each query gives one result and then a null; the sync gives one more.
        for (std::size_t query = 0; query < records.size() + 2; ++query) {
            ResultPointer result = Wrap(PQgetResult(connection));
            if (!result) {
                good = false;
                if (error.empty()) error = ErrorText(connection);
                break;
            }
            // BEGIN and COMMIT answer with a status, each submit with one row.
            const bool submit = query >= 1 && query <= records.size();
            const ExecStatusType status = PQresultStatus(result.get());
            if (status != (submit ? PGRES_TUPLES_OK : PGRES_COMMAND_OK) || (submit && PQntuples(result.get()) != 1)) {
                if (good) error = ResultErrorText(result.get(), connection);
                good = false;
            } else if (submit) {
                const bool accepted = ReadBool(PQgetvalue(result.get(), 0, 0));
                const bool stored = ReadBool(PQgetvalue(result.get(), 0, 1));
                results.push_back(stored ? SubmitResult::Stored : accepted ? SubmitResult::Kept : SubmitResult::Replayed);
            }
            while (PGresult* rest = PQgetResult(connection)) PQclear(rest);
        }
        ResultPointer sync = Wrap(PQgetResult(connection));
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || PQexitPipelineMode(connection) != 1) {
            if (error.empty()) error = ErrorText(connection);
            Discard();
            return std::nullopt;
        }
        if (!good) {
            // A failed statement leaves the transaction open and aborted.
            if (PQtransactionStatus(connection) != PQTRANS_IDLE) Wrap(PQexec(connection, "ROLLBACK"));
            return std::nullopt;
        }
        return results;
    }

    // A connection in an unknown state is closed, never reused.
    void Discard() {
        if (connection) store.Release(std::exchange(connection, nullptr), false);
    }

    PostgresRecordStore& store;
    pg_conn* connection;
};

PostgresRecordStore::PostgresRecordStore(std::string url, unsigned maxConnections, StartMode mode,
                                         std::function<void(const std::string&)> noteState, DigestOf digestOf)
    : url(std::move(url)),
      maxConnections(maxConnections == 0 ? 1 : maxConnections),
      noteState(std::move(noteState)),
      digestOf(std::move(digestOf)) {
    try {
        idle.push_back(Connect());
        openConnections = 1;
    } catch (const Failure& failure) {
        if (mode == RequireDatabase) throw;
        std::lock_guard lock(mutex);
        NoteUnreachable(failure.what());
    }
}

PostgresRecordStore::~PostgresRecordStore() {
    for (pg_conn* connection : idle) PQfinish(connection);
}

pg_conn* PostgresRecordStore::Connect() {
    // Our settings first so that a value in the URL still wins over them.
    // A request waits at most 2 s for a connection (libpq's least), and a
    // database host that vanished without a word is noticed within about
    // 20 s (TCP keepalives) instead of a statement waiting for good.
    const char* keywords[] = {"connect_timeout",
                              "keepalives_idle",
                              "keepalives_interval",
                              "keepalives_count",
                              "tcp_user_timeout",
                              "fallback_application_name",
                              "dbname",
                              nullptr};
    const char* values[] = {"2", "10", "5", "2", "20000", "blockfall-server", url.c_str(), nullptr};
    pg_conn* connection = PQconnectdbParams(keywords, values, 1);
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        const std::string error = connection ? ErrorText(connection) : "out of memory";
        PQfinish(connection);
        throw Failure("cannot connect to PostgreSQL: " + WithoutAddress(error));
    }
    // Notices ("already exists, skipping") would go to stderr unformatted.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    auto run = [&](const char* sql) {
        ResultPointer result = Wrap(PQexec(connection, sql));
        if (!result || !Succeeded(result.get())) {
            const std::string error = ErrorText(connection);
            Wrap(PQexec(connection, "ROLLBACK"));
            PQfinish(connection);
            throw Failure(std::string("PostgreSQL set-up failed: ") + WithoutAddress(error));
        }
    };
    run("BEGIN");
    run(SCHEMA_LOCK_SQL);
    const bool digestsAreNew = [&] {
        ResultPointer result = Wrap(PQexec(connection, DIGESTS_MISSING_SQL));
        return result && PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1 &&
               ReadBool(PQgetvalue(result.get(), 0, 0));
    }();
    run(CREATE_TABLE_SQL);
    run(ADD_COLUMNS_SQL);
    run(CREATE_INPUT_INDEX_SQL);
    if (digestsAreNew) {
        run(CREATE_DIGESTS_SQL);
        // The records held so far were taken under digests that were not
        // kept then; worked out again they count as taken, so that none of
        // them can be sent again elsewhere.
        if (digestOf) SeedDigests(connection);
    }
    run("COMMIT");
    auto prepare = [&](const char* name, const char* sql, int parameters) {
        ResultPointer result = Wrap(PQprepare(connection, name, sql, parameters, nullptr));
        if (!result || !Succeeded(result.get())) {
            const std::string error = ErrorText(connection);
            PQfinish(connection);
            throw Failure(std::string("PostgreSQL prepare failed: ") + WithoutAddress(error));
        }
    };
    prepare("find", FIND_SQL, 1);
    prepare("records", RECORDS_SQL, 1);
    prepare("run", RUN_SQL, 1);
    prepare("submit", SUBMIT_SQL, 7);
    prepare("held", HELD_SQL, 2);
    prepare("check", "SELECT 1", 0);
    return connection;
}

void PostgresRecordStore::SeedDigests(pg_conn* connection) {
    auto fail = [&] {
        const std::string error = ErrorText(connection);
        Wrap(PQexec(connection, "ROLLBACK"));
        PQfinish(connection);
        throw Failure("PostgreSQL set-up failed: " + WithoutAddress(error));
    };
    ResultPointer rows = Wrap(PQexec(connection, SEED_RECORDS_SQL));
    if (!rows || PQresultStatus(rows.get()) != PGRES_TUPLES_OK) fail();
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        const std::string digest = digestOf(ReadRecordRow(rows.get(), row));
        const char* parameters[] = {digest.c_str()};
        ResultPointer seeded = Wrap(PQexecParams(connection, SEED_DIGEST_SQL, 1, nullptr, parameters, nullptr, nullptr, 0));
        if (!seeded || !Succeeded(seeded.get())) fail();
    }
}

bool PostgresRecordStore::RunHeldByAnother(const std::string& inputDigest, const std::string& holder) {
    Lease lease(*this);
    const char* parameters[] = {inputDigest.c_str(), holder.c_str()};
    return PQntuples(lease.Run("held", 2, parameters).get()) > 0;
}

pg_conn* PostgresRecordStore::Acquire() {
    const auto giveUp = std::chrono::steady_clock::now() + ACQUIRE_WAIT;
    std::unique_lock lock(mutex);
    for (;;) {
        if (!idle.empty()) {
            pg_conn* connection = idle.back();
            idle.pop_back();
            return connection;
        }
        if (openConnections < maxConnections) {
            // While the database is down one caller at a time tries it, at
            // the pace of the back-off; the others are answered at once.
            const bool down = !reachable;
            if (down && (connecting || std::chrono::steady_clock::now() < nextAttempt)) {
                throw Unavailable("PostgreSQL is unreachable");
            }
            ++openConnections;
            connecting = down;
            lock.unlock();
            pg_conn* connection = nullptr;
            std::string error;
            try {
                connection = Connect();
            } catch (const Failure& failure) {
                error = failure.what();
            }
            lock.lock();
            if (down) connecting = false;
            if (connection) {
                NoteReachable();
                return connection;
            }
            --openConnections;
            NoteUnreachable(error);
            released.notify_one();
            throw Unavailable(error);
        }
        if (!released.wait_until(lock, giveUp, [&] { return !idle.empty() || openConnections < maxConnections; })) {
            throw Unavailable("no free PostgreSQL connection");
        }
    }
}

void PostgresRecordStore::Release(pg_conn* connection, bool healthy) {
    std::vector<pg_conn*> closing;
    {
        std::lock_guard lock(mutex);
        if (healthy) {
            idle.push_back(connection);
        } else {
            // The idle ones most likely went with it (the database
            // restarted, idle links were cut): they are dropped rather
            // than each costing a request its one retry.
            closing.swap(idle);
            if (connection) closing.push_back(connection);  // Null: already discarded.
            openConnections -= static_cast<unsigned>(closing.size());
        }
    }
    for (pg_conn* dead : closing) PQfinish(dead);
    released.notify_all();
}

void PostgresRecordStore::NoteReachable() {
    backOff = std::chrono::milliseconds(0);
    if (reachable.exchange(true)) return;
    if (noteState) noteState("PostgreSQL reachable again");
}

void PostgresRecordStore::NoteUnreachable(const std::string& error) {
    backOff = backOff.count() == 0 ? FIRST_BACK_OFF : std::min(2 * backOff, MAX_BACK_OFF);
    nextAttempt = std::chrono::steady_clock::now() + backOff;
    if (!reachable.exchange(false)) return;
    if (noteState) noteState("PostgreSQL unreachable, answering 503 until it is back (" + error + ")");
}

void PostgresRecordStore::Check() {
    Lease lease(*this);
    lease.Run("check", 0, nullptr);
}

std::optional<Record> PostgresRecordStore::Find(int level) {
    Lease lease(*this);
    const std::string levelText = std::to_string(level);
    const char* parameters[] = {levelText.c_str()};
    ResultPointer result = lease.Run("find", 1, parameters);
    if (PQntuples(result.get()) == 0) return std::nullopt;
    Record record;
    record.level = level;
    record.name = PQgetvalue(result.get(), 0, 0);
    record.time = ReadTime(PQgetvalue(result.get(), 0, 1));
    record.verified = ReadBool(PQgetvalue(result.get(), 0, 2));
    if (LeftOut(record)) return std::nullopt;
    return record;
}

std::vector<Record> PostgresRecordStore::Records(int maxLevel) {
    Lease lease(*this);
    const std::string maxLevelText = std::to_string(maxLevel);
    const char* parameters[] = {maxLevelText.c_str()};
    ResultPointer result = lease.Run("records", 1, parameters);
    std::vector<Record> records;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        Record record = ReadRecordRow(result.get(), row);
        if (LeftOut(record)) continue;
        records.push_back(std::move(record));
    }
    return records;
}

std::shared_ptr<const std::string> PostgresRecordStore::FindRun(int level) {
    Lease lease(*this);
    const std::string levelText = std::to_string(level);
    const char* parameters[] = {levelText.c_str()};
    ResultPointer result = lease.Run("run", 1, parameters);
    if (PQntuples(result.get()) == 0) return nullptr;
    std::size_t length = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result.get(), 0, 0)), &length);
    if (!bytes) throw Failure("PostgreSQL run: cannot read the stored run");
    auto run = std::make_shared<const std::string>(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return run;
}

bool PostgresRecordStore::LeftOut(const Record& record) {
    const char* fault = StoredRecord::Fault(record);
    if (!fault) return false;
    // Every read meets the row again until it is replaced: one line for it.
    std::lock_guard lock(mutex);
    if (noteState && notedFaults.insert(record.level).second) {
        noteState(StoredRecord::Note("PostgreSQL best_times", record.level, fault));
    }
    return true;
}

std::vector<RecordStore::SubmitResult> PostgresRecordStore::SubmitBatch(const std::vector<Record>& records) {
    if (records.empty()) return {};
    Lease lease(*this);
    return lease.RunBatch(records);
}

}  // namespace blockfall::server
