// The record rules every backend must keep: one record per level, only a
// strictly better time replaces it, parallel writers keep the best.
#include "CachedRecordStore.h"
#include "PostgresRecordStore.h"
#include "RecordDigest.h"
#include "ScratchPostgres.h"
#include "SqliteRecordStore.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>

namespace blockfall::server::test {
namespace {

// Sqlite and CachedSqlite use the same kind of file; the second puts the in-memory cache in front
// of it, so a difference between their results points at the cache.
enum class Backend { Sqlite, CachedSqlite, Postgres };

std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    switch (info.param) {
        case Backend::Sqlite: return "Sqlite";
        case Backend::CachedSqlite: return "CachedSqlite";
        case Backend::Postgres: return "Postgres";
    }
    return "Unknown";
}

class StoreTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            // A skip in SetUp also keeps the test body from running, so no test sees the null
            // store.
            if (!ScratchPostgres::IsConfigured()) GTEST_SKIP() << ScratchPostgres::URL_VARIABLE << " not set";
            postgres.emplace();
        }
        store = Open();
    }

    // A second handle on the same data, as after a restart (or, for
    // PostgreSQL, another server); note gets the store's lines.
    std::unique_ptr<RecordStore> Open(RecordStore::DigestOf digestOf = {}, std::function<void(const std::string&)> note = {}) {
        switch (GetParam()) {
            case Backend::Sqlite: return std::make_unique<SqliteRecordStore>(directory.File("records.sqlite"), digestOf, note);
            case Backend::CachedSqlite:
                return std::make_unique<CachedRecordStore>(
                    std::make_unique<SqliteRecordStore>(directory.File("records.sqlite"), digestOf, note));
            case Backend::Postgres:
                return std::make_unique<PostgresRecordStore>(postgres->Url(), 8, PostgresRecordStore::RequireDatabase, note,
                                                             digestOf);
        }
        return nullptr;
    }

    // Runs each statement straight on the store's data, as another program would.
    void Execute(const std::vector<std::string>& statements) {
        if (GetParam() == Backend::Postgres) {
            PGconn* connection = PQconnectdb(postgres->Url().c_str());
            ASSERT_EQ(PQstatus(connection), CONNECTION_OK);
            for (const std::string& sql : statements) {
                PGresult* result = PQexec(connection, sql.c_str());
                EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(connection);
                PQclear(result);
            }
            PQfinish(connection);
        } else {
            sqlite3* database = nullptr;
            ASSERT_EQ(sqlite3_open(directory.File("records.sqlite").c_str(), &database), SQLITE_OK);
            for (const std::string& sql : statements) {
                EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
            }
            sqlite3_close(database);
        }
    }

    TempDirectory directory;
    std::optional<ScratchPostgres> postgres;
    std::unique_ptr<RecordStore> store;
};

TEST_P(StoreTest, SubmitsStoreOnlyStrictlyBetterTimes) {
    using Result = RecordStore::SubmitResult;
    struct Step {
        const char* name;
        float time;
        Result expected;
        const char* holder;  // The record afterwards.
        float holderTime;
    };
    // The steps build on each other, each submitting to the record the one before left behind.
    // Floats between 8 and 16 lie about 0.00000095 apart, so 15.499999f is the next one below
    // 15.5f. A backend that rounded times to fewer digits would take Eve's time for a tie and keep
    // Bob.
    const Step steps[] = {
        {"Ann", 20.0f, Result::Stored, "Ann", 20.0f},            // first record
        {"Bob", 15.5f, Result::Stored, "Bob", 15.5f},            // better
        {"Cid", 18.0f, Result::Kept, "Bob", 15.5f},              // worse
        {"Dee", 15.5f, Result::Kept, "Bob", 15.5f},              // a tie keeps the holder
        {"Eve", 15.499999f, Result::Stored, "Eve", 15.499999f},  // one float step better
    };
    EXPECT_FALSE(store->Find(7).has_value());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(store->Submit(Record{7, step.name, step.time}), step.expected);
        const auto record = store->Find(7);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->level, 7);
        EXPECT_EQ(record->name, step.holder);
        EXPECT_EQ(record->time, step.holderTime);
    }
    // The neighbouring level must still be empty after all those writes.
    EXPECT_FALSE(store->Find(6).has_value());
}

TEST_P(StoreTest, ABatchComparesEachRecordWithTheOneBeforeIt) {
    using Result = RecordStore::SubmitResult;
    store->Submit(Record{7, "Old", 30.0f});
    // Level 7 goes from 30 to 20 (stored), meets 25 (kept) and ends at 19.5 (stored). Level 8
    // takes 9 and keeps it against an equal 9.
    const std::vector<Record> batch = {
        {7, "Ann", 20.0f},  // better than the stored record
        {7, "Bob", 25.0f},  // worse than Ann, earlier in the same batch
        {8, "Cid", 9.0f},   // a new level
        {7, "Dee", 19.5f},  // better than Ann
        {8, "Eve", 9.0f},   // a tie with Cid
    };
    // One result per record, in the order given. Ann counts as Stored even though Dee replaces her
    // later in the same batch.
    EXPECT_EQ(store->SubmitBatch(batch),
              (std::vector<Result>{Result::Stored, Result::Kept, Result::Stored, Result::Stored, Result::Kept}));
    EXPECT_TRUE(store->SubmitBatch({}).empty());
    // Assigning Open() directly would open the new handle while the old one still held the file.
    store.reset();
    store = Open();  // Durable, and the cache (if any) agreed with the disk.
    const auto seven = store->Find(7);
    const auto eight = store->Find(8);
    ASSERT_TRUE(seven && eight);
    EXPECT_EQ(seven->name, "Dee");
    EXPECT_EQ(seven->time, 19.5f);
    EXPECT_EQ(eight->name, "Cid");
}

TEST_P(StoreTest, RecordsComeInLevelOrderUpToTheMaximum) {
    // Submitted out of order, so the ascending result has to come from the store. Level 51 lies
    // above the limit passed to Records and must be left out.
    for (int level : {9, 2, 51, 4}) store->Submit(Record{level, "L" + std::to_string(level), 1.0f + level});
    std::vector<int> levels;
    for (const Record& record : store->Records(50)) levels.push_back(record.level);
    EXPECT_EQ(levels, (std::vector<int>{2, 4, 9}));
    // The limit applies to the level, not to the number of rows: the lowest level here is 2, so a
    // limit of 1 gives nothing.
    EXPECT_TRUE(store->Records(1).empty());
}

TEST_P(StoreTest, RecordsSurviveReopeningAndKeepTheirText) {
    // Names are stored exactly, separators and all; replies disguise them.
    const std::string name = "Zo\xC3\xAB, a-b; 100% \xF0\x9F\x8E\xAE";
    store->Submit(Record{3, name, 12.34568f});
    store.reset();
    store = Open();
    const auto record = store->Find(3);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->name, name);
    // Exact equality on purpose: the float must survive the trip to disk and back without losing a
    // bit.
    EXPECT_EQ(record->time, 12.34568f);
}

TEST_P(StoreTest, ParallelWritesKeepTheBestTime) {
    constexpr int THREADS = 8;
    constexpr int WRITES = 25;
    constexpr int LEVELS = 3;
    std::vector<std::vector<float>> times(THREADS);
    // A fixed seed gives the same times on each run. They are drawn before any thread starts,
    // because the generator must not be shared between threads without a lock.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> anyTime(1.0f, 100.0f);
    for (auto& list : times) {
        for (int i = 0; i < WRITES; ++i) list.push_back(anyTime(random));
    }
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        // t is captured by value, since the loop changes it while the threads run. The times are
        // captured by reference and are only read from here on.
        writers.emplace_back([&, t] {
            for (int i = 0; i < WRITES; ++i) {
                // Write i goes to level 1 + i % 3, so all threads compete for the same three
                // levels. Of its 25 writes, a thread sends 9 to level 1 and 8 each to levels 2 and
                // 3.
                store->Submit(Record{1 + i % LEVELS, "T" + std::to_string(t), times[t][i]});
            }
        });
    }
    for (auto& writer : writers) writer.join();

    for (int level = 1; level <= LEVELS; ++level) {
        float best = 1e9f;
        std::string holder;
        for (int t = 0; t < THREADS; ++t) {
            // Visits the same writes the threads sent to this level: for level 2 these are i = 1,
            // 4, 7 and so on up to 22.
            for (int i = level - 1; i < WRITES; i += LEVELS) {
                if (times[t][i] < best) best = times[t][i], holder = "T" + std::to_string(t);
            }
        }
        const auto record = store->Find(level);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->time, best) << "level " << level;
        // The holder must belong to the best time. A name and a time taken from two different
        // writers would show up here.
        EXPECT_EQ(record->name, holder) << "level " << level;
    }
}

// A verified record carries its run; a plain record that replaces it
// clears both; a record that does not win changes neither.
TEST_P(StoreTest, VerifiedMarkAndRunFollowTheStoredRecord) {
    using Result = RecordStore::SubmitResult;
    // Compressed runs are binary: a NUL and high bytes must survive.
    const std::string runA("x\x9c\0\xff run A", 11);
    // runA is built with a length of 11, its ten written bytes and the literal's closing NUL,
    // because without a length the text would end at its inner NUL. runB contains no NUL and needs
    // none.
    const std::string runB("x\x9c\x01\x80 run B");
    // Cid's run loses and must not replace Bob's, even though it is verified. Dee wins without a
    // run, so Bob's run must disappear with his record instead of staying attached to her time.
    const struct {
        const char* name;
        float time;
        const std::string* run;  // null: a plain record
        Result expected;
        const char* holder;  // afterwards
        const std::string* holderRun;
    } steps[] = {
        {"Ann", 20.0f, nullptr, Result::Stored, "Ann", nullptr},
        {"Bob", 15.0f, &runA, Result::Stored, "Bob", &runA},
        {"Cid", 16.0f, &runB, Result::Kept, "Bob", &runA},
        {"Dee", 14.0f, nullptr, Result::Stored, "Dee", nullptr},  // plain replaces verified
        {"Eve", 13.0f, &runB, Result::Stored, "Eve", &runB},
    };
    // Compares three ways of reading the same record, Find, FindRun and Records, which must agree
    // on the mark. A failed ASSERT leaves just this lambda, so the remaining steps still run.
    auto check = [&](const char* holder, const std::string* holderRun) {
        const auto record = store->Find(5);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->name, holder);
        EXPECT_EQ(record->verified, holderRun != nullptr);
        const auto run = store->FindRun(5);
        ASSERT_EQ(run != nullptr, holderRun != nullptr);
        if (run) EXPECT_EQ(*run, *holderRun);
        const auto records = store->Records(50);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].verified, holderRun != nullptr);
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Record record{5, step.name, step.time};
        if (step.run) {
            record.verified = true;
            record.run = std::make_shared<const std::string>(*step.run);
        }
        EXPECT_EQ(store->Submit(record), step.expected);
        check(step.holder, step.holderRun);
    }
    // A level without a record gives a null run, not an error.
    EXPECT_EQ(store->FindRun(4), nullptr);
    store.reset();
    store = Open();
    SCOPED_TRACE("reopened");
    check("Eve", &runB);
}

// Rows no record of the server's could be (a damaged file, a row written by
// hand or by an older server) are not answered: one line each, and a record
// submitted for the level replaces them whatever their time.
TEST_P(StoreTest, RowsThatAreNoRecordAreLeftOutWithOneLineAndReplaced) {
    store.reset();
    const bool postgres = GetParam() == Backend::Postgres;
    struct Row {
        int level;
        std::string values;  // name, seconds
        bool badTime;
    };
    const std::vector<Row> rows = {
        {2, "'Bob', -3", true},
        {3, "'Cid', 0", true},
        {4, "'Dee', 1e300", true},  // no float holds it
        {5, "'Eve', 'NaN'", true},  // PostgreSQL's NaN; text in SQLite
        {6, "'', 5", false},
        {7, "'Fay' || " + std::string(postgres ? "chr(8238)" : "char(8238)") + ", 5", false},  // a right-to-left override
        {8, "'Gus' || " + std::string(postgres ? "chr(7)" : "char(7)") + ", 5", false},
    };
    std::vector<std::string> statements = {"INSERT INTO best_times (level, name, seconds) VALUES (1, 'Ann', 12.5)"};
    for (const Row& row : rows) {
        statements.push_back("INSERT INTO best_times (level, name, seconds) VALUES (" + std::to_string(row.level) + ", " +
                             row.values + ")");
    }
    Execute(statements);

    std::vector<std::string> lines;
    store = Open({}, [&lines](const std::string& line) { lines.push_back(line); });
    const auto records = store->Records(50);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "Ann");
    for (const Row& row : rows) EXPECT_FALSE(store->Find(row.level)) << "level " << row.level;
    ASSERT_EQ(lines.size(), rows.size()) << "one line a row, however often it is read";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NE(lines[i].find("the record of level " + std::to_string(rows[i].level) + " is left out: "), std::string::npos)
            << lines[i];
        EXPECT_EQ(lines[i].find('\n'), std::string::npos);
        for (const char* name : {"Bob", "Cid", "Dee", "Eve", "Fay", "Gus"}) EXPECT_EQ(lines[i].find(name), std::string::npos);
    }

    for (const Row& row : rows) {
        // NOTE: a PostgreSQL row with a sound time keeps it in the compare:
        // only the time is a rule the upsert can hold to.
        if (postgres && !row.badTime) continue;
        EXPECT_EQ(store->Submit(Record{row.level, "Zed", 100.0f}), RecordStore::SubmitResult::Stored) << "level " << row.level;
        ASSERT_TRUE(store->Find(row.level)) << "level " << row.level;
        EXPECT_EQ(store->Find(row.level)->name, "Zed");
        EXPECT_EQ(store->Submit(Record{row.level, "Yan", 101.0f}), RecordStore::SubmitResult::Kept) << "then compared";
    }
    if (postgres) return;
    store.reset();
    lines.clear();
    store = Open({}, [&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(store->Records(50).size(), 1 + rows.size());
    EXPECT_TRUE(lines.empty());
}

// A database written before records could be verified opens, keeps its
// records (all plain) and takes verified ones from then on.
TEST_P(StoreTest, DatabaseWithoutRunColumnsOpensAndKeepsItsRecords) {
    store.reset();
    Execute({
        "DROP TABLE best_times",
        "CREATE TABLE best_times (level integer PRIMARY KEY, name text NOT NULL, seconds double precision NOT NULL)",
        "INSERT INTO best_times VALUES (1, 'Ann', 12.5), (2, 'Bob', 7.25)",
    });

    store = Open();
    const auto records = store->Records(50);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Ann");
    EXPECT_EQ(records[1].time, 7.25f);
    EXPECT_FALSE(records[0].verified || records[1].verified);
    EXPECT_EQ(store->FindRun(1), nullptr);

    Record verified{2, "Cid", 7.0f};
    verified.verified = true;
    verified.run = std::make_shared<const std::string>("run");
    EXPECT_EQ(store->Submit(verified), RecordStore::SubmitResult::Stored);
    ASSERT_NE(store->FindRun(2), nullptr);
    EXPECT_EQ(*store->FindRun(2), "run");
    // Opening a migrated database again changes nothing.
    store.reset();
    store = Open();
    EXPECT_TRUE(store->Find(2)->verified);
    EXPECT_EQ(store->Find(1)->name, "Ann");
}

// Each digest is taken once, on whichever level and whatever the record
// under it: a plain record under a digest taken before changes nothing; a
// verified one still counts (its run proves it) and takes its digest too.
TEST_P(StoreTest, EachDigestIsTakenOnce) {
    using Result = RecordStore::SubmitResult;
    const struct {
        const char* what;
        int level;
        const char* name;
        float time;
        const char* digest;
        bool verified;
        Result expected;
    } steps[] = {
        {"first record", 2, "Ada", 34.56789f, "d1", false, Result::Stored},
        {"the same again", 2, "Ada", 34.56789f, "d1", false, Result::Replayed},
        {"split anew, same level, better", 2, "Ada3", 4.56789f, "d1", false, Result::Replayed},
        {"split anew, another level", 3, "Ada3", 4.56789f, "d1", false, Result::Replayed},
        {"moved to the last level", 50, "Ada", 34.56789f, "d1", false, Result::Replayed},
        {"another digest", 3, "Bob", 20.0f, "d2", false, Result::Stored},
        {"kept record", 3, "Cid", 25.0f, "d3", false, Result::Kept},
        {"a kept record's digest elsewhere", 4, "Cid", 25.0f, "d3", false, Result::Replayed},
        {"verified", 5, "Dee", 9.0f, "d4", true, Result::Stored},
        {"verified, same time on another level", 6, "Dee", 9.0f, "d4", true, Result::Stored},
        {"a verified record's digest without its run", 7, "Dee", 9.0f, "d4", false, Result::Replayed},
        {"verified under a plain record's digest", 8, "Ada", 34.56789f, "d1", true, Result::Stored},
        {"no digest to check", 9, "Eve", 5.0f, "", false, Result::Stored},
        {"no digest to check, again", 10, "Eve", 5.0f, "", false, Result::Stored},
    };
    auto submit = [&](const auto& step) {
        Record record{step.level, step.name, step.time};
        record.digest = step.digest;
        if (step.verified) {
            record.verified = true;
            record.run = std::make_shared<const std::string>(std::string("run of ") + step.what);
        }
        return store->Submit(record);
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(submit(step), step.expected);
    }
    std::vector<std::pair<int, std::string>> holders;
    for (const Record& record : store->Records(50)) holders.emplace_back(record.level, record.name);
    const std::vector<std::pair<int, std::string>> expected = {{2, "Ada"}, {3, "Bob"}, {5, "Dee"}, {6, "Dee"},
                                                               {8, "Ada"}, {9, "Eve"}, {10, "Eve"}};
    EXPECT_EQ(holders, expected);

    // Taken for good: after a restart, and in a batch of its own.
    store.reset();
    store = Open();
    EXPECT_EQ(store->SubmitBatch({{11, "Ada", 34.56789f, false, nullptr, "d1"},
                                  {11, "Fay", 40.0f, false, nullptr, "d5"},
                                  {12, "Fay", 40.0f, false, nullptr, "d5"}}),
              (std::vector<Result>{Result::Replayed, Result::Stored, Result::Replayed}));
    EXPECT_EQ(store->Find(11)->name, "Fay");
    EXPECT_FALSE(store->Find(12).has_value());
}

// A batch that fails stores nothing and takes none of its digests: sent
// again, its records are stored, not refused as replayed.
TEST_P(StoreTest, AFailedBatchTakesNoDigest) {
    store.reset();
    if (GetParam() == Backend::Postgres) {
        Execute(
            {"CREATE FUNCTION refuse_name() RETURNS trigger AS $$ BEGIN IF NEW.name = 'Refused' THEN RAISE EXCEPTION "
             "'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
             "CREATE TRIGGER refuse_name BEFORE INSERT OR UPDATE ON best_times FOR EACH ROW EXECUTE FUNCTION refuse_name()"});
    } else {
        Execute(
            {"CREATE TRIGGER refuse_name BEFORE INSERT ON best_times WHEN NEW.name = 'Refused' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    }
    store = Open();
    using Result = RecordStore::SubmitResult;
    EXPECT_THROW(store->SubmitBatch({{2, "Ada", 12.0f, false, nullptr, "a1"}, {3, "Refused", 13.0f, false, nullptr, "a2"}}),
                 RecordStore::Failure);
    EXPECT_FALSE(store->Find(2).has_value());
    EXPECT_EQ(store->SubmitBatch({{2, "Ada", 12.0f, false, nullptr, "a1"}, {3, "Bo", 13.0f, false, nullptr, "a2"}}),
              (std::vector<Result>{Result::Stored, Result::Stored}));
    EXPECT_EQ(store->Submit({4, "Ada", 12.0f, false, nullptr, "a1"}), Result::Replayed);
}

// Writers at once, one digest: exactly one takes it, whichever levels they
// claim. For PostgreSQL each writer is a server of its own.
TEST_P(StoreTest, ParallelWritersTakeADigestOnce) {
    constexpr int WRITERS = 8;
    std::vector<std::unique_ptr<RecordStore>> servers;
    for (int i = 0; i < WRITERS && GetParam() == Backend::Postgres; ++i) servers.push_back(Open());
    std::vector<RecordStore::SubmitResult> results(WRITERS);
    std::vector<std::thread> writers;
    for (int i = 0; i < WRITERS; ++i) {
        writers.emplace_back([&, i] {
            RecordStore& target = servers.empty() ? *store : *servers[i];
            Record record{1 + i, "Ada", 34.56789f};
            record.digest = "captured";
            results[i] = target.Submit(record);
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(std::count(results.begin(), results.end(), RecordStore::SubmitResult::Stored), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), RecordStore::SubmitResult::Replayed), WRITERS - 1);
    EXPECT_EQ(store->Records(50).size(), 1u);
}

// The holder of a stored run is found by its inputs on any level; the
// record's own holder, other inputs and a run no longer stored are not.
TEST_P(StoreTest, RunsAreFoundByTheirInputs) {
    Record ann{5, "Ann", 9.5f, true, std::make_shared<const std::string>("run A")};
    ann.inputDigest = "inputs A";
    ASSERT_EQ(store->Submit(ann), RecordStore::SubmitResult::Stored);
    Record plain{6, "Bob", 8.0f};
    plain.inputDigest = "inputs B";  // a plain record has no run to copy
    ASSERT_EQ(store->Submit(plain), RecordStore::SubmitResult::Stored);
    const struct {
        const char* inputs;
        const char* holder;
        bool held;
    } cases[] = {
        {"inputs A", "Eve", true},  {"inputs A", "Ann", false}, {"inputs A", "ann", true},
        {"inputs C", "Eve", false}, {"inputs B", "Eve", false},
    };
    auto check = [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.inputs) + " by " + c.holder);
            EXPECT_EQ(store->RunHeldByAnother(c.inputs, c.holder), c.held);
        }
    };
    check();
    store.reset();
    store = Open();
    SCOPED_TRACE("reopened");
    check();
    // Beaten by a plain record: the run is gone, and so is its holder.
    ASSERT_EQ(store->Submit(Record{5, "Cid", 9.0f}), RecordStore::SubmitResult::Stored);
    EXPECT_FALSE(store->RunHeldByAnother("inputs A", "Eve"));
}

// A database made before digests were kept, with or without run columns,
// opens with its records and counts their digests, worked out again, as
// taken: a record it held cannot be sent again elsewhere after the upgrade.
TEST_P(StoreTest, DatabaseWithoutDigestsTakesThoseOfItsRecords) {
    const std::string secret = "upgrade secret";
    const RecordStore::DigestOf digestOf = [secret = *SharedSecret::FromText(secret)](const Record& record) {
        return RecordDigest::Of(secret, record);
    };
    const struct {
        const char* what;
        std::vector<std::string> schema;
    } schemas[] = {
        {"first release",
         {"CREATE TABLE best_times (level integer PRIMARY KEY, name text NOT NULL, seconds double precision NOT NULL)",
          "INSERT INTO best_times VALUES (2, 'Ada Lee', 34.56789), (3, 'Bob', 7.25)"}},
        {"with runs",
         {"CREATE TABLE best_times (level integer PRIMARY KEY, name text NOT NULL, seconds double precision NOT NULL,"
          " verified boolean NOT NULL DEFAULT false, run bytea)",
          "INSERT INTO best_times (level, name, seconds) VALUES (2, 'Ada Lee', 34.56789), (3, 'Bob', 7.25)"}},
    };
    for (const auto& schema : schemas) {
        SCOPED_TRACE(schema.what);
        store.reset();
        std::vector<std::string> statements = {"DROP TABLE best_times", "DROP TABLE accepted_digests"};
        statements.insert(statements.end(), schema.schema.begin(), schema.schema.end());
        Execute(statements);
        store = Open(digestOf);
        const auto records = store->Records(50);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].name, "Ada Lee");
        EXPECT_EQ(records[0].time, 34.56789f);
        EXPECT_EQ(records[1].name, "Bob");

        // The digests as the game signed those records.
        auto sent = [&](int level, const char* namePost, const char* timePost) {
            Record record{level, namePost, 1.0f};
            record.digest = RecordDigest::Of(*SharedSecret::FromText(secret), namePost, timePost);
            return store->Submit(record);
        };
        EXPECT_EQ(sent(7, "Ada+Lee", "34.56789"), RecordStore::SubmitResult::Replayed);
        EXPECT_EQ(sent(7, "Bob", "7.25"), RecordStore::SubmitResult::Replayed);
        EXPECT_EQ(sent(7, "Cid", "7.25"), RecordStore::SubmitResult::Stored);
        // Opening it again takes nothing more.
        store.reset();
        store = Open(digestOf);
        EXPECT_EQ(sent(8, "Dee", "6"), RecordStore::SubmitResult::Stored);
        EXPECT_EQ(store->Records(50).size(), 4u);
    }
}

// Postgres is listed even without a cluster; its cases then report as skipped, which keeps the gap
// visible.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values(Backend::Sqlite, Backend::CachedSqlite, Backend::Postgres),
                         BackendName);

TEST(PostgresRecordStoreTest, AFailedBatchStoresNothingAndTheStoreCarriesOn) {
    if (!ScratchPostgres::IsConfigured()) GTEST_SKIP() << ScratchPostgres::URL_VARIABLE << " not set";
    ScratchPostgres postgres;
    PostgresRecordStore store(postgres.Url(), 1);  // one connection: the failed one must be fit for reuse
    // PostgreSQL refuses a name that is not UTF-8 (the service never sends one).
    const std::vector<Record> batch = {{1, "Ann", 5.0f}, {2, "\xFF", 5.0f}, {3, "Bob", 5.0f}};
    // The bad record is in the middle on purpose: Ann, already handled before it, must be rolled
    // back, and Bob after it must not be stored.
    EXPECT_THROW(store.SubmitBatch(batch), RecordStore::Failure);
    EXPECT_TRUE(store.Records(50).empty());
    // Stored for level 1 also proves the rollback: had Ann's first 5.0 stayed, an equal time would
    // be Kept.
    EXPECT_EQ(store.SubmitBatch({{1, "Ann", 5.0f}, {3, "Bob", 5.0f}}),
              (std::vector<RecordStore::SubmitResult>{RecordStore::SubmitResult::Stored, RecordStore::SubmitResult::Stored}));
    EXPECT_EQ(store.Records(50).size(), 2u);
}

TEST(SqliteRecordStoreTest, SecondProcessCannotOpenTheSameFile) {
    // The cache is only right while this process is the sole writer.
    TempDirectory directory;
    SqliteRecordStore first(directory.File("records.sqlite"));
    first.Submit(Record{1, "Ann", 5.0f});
    // Both handles belong to this one process, so the lock has to work between connections as well
    // as between processes. The first is still alive here, which is what makes the second fail.
    EXPECT_THROW(SqliteRecordStore second(directory.File("records.sqlite")), RecordStore::Failure);
}

TEST(SqliteRecordStoreTest, NotADatabaseIsAFailureNotACrash) {
    TempDirectory directory;
    {
        FILE* file = std::fopen(directory.File("junk.sqlite").c_str(), "w");
        std::fputs("this is not a database, just some text that is long enough to be read", file);
        std::fclose(file);
    }
    EXPECT_THROW(SqliteRecordStore store(directory.File("junk.sqlite")), RecordStore::Failure);
    // SQLite can create a missing file but not missing folders, so this open fails as well.
    EXPECT_THROW(SqliteRecordStore store(directory.File("no/such/folder/records.sqlite")), RecordStore::Failure);
}

TEST(RecordStoreTest, OpenChoosesTheBackendByTheAddress) {
    EXPECT_TRUE(RecordStore::IsPostgresUrl("postgresql://user@host/db"));
    EXPECT_TRUE(RecordStore::IsPostgresUrl("postgres://host/db"));
    // The word "postgresql" inside a path must not count; the scheme at the front decides.
    EXPECT_FALSE(RecordStore::IsPostgresUrl("/var/lib/blockfall/postgresql.sqlite"));
    TempDirectory directory;
    // A plain path gives a store that answers from memory. No PostgreSQL address is opened here,
    // so the test needs no cluster.
    EXPECT_TRUE(RecordStore::Open(directory.File("records.sqlite"), 1)->AnswersFromMemory());
}

}  // namespace
}  // namespace blockfall::server::test
