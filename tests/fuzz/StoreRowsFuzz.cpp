// The rows a SQLite records file holds when the server starts, as a
// damaged file may hold them: any value of any type in any column. Each
// line of the input is one row, "LEVEL|NAME|SECONDS|VERIFIED|RUN", each
// value "i:5" (integer), "r:12.5" (real), "t:text", "x:00ff" (blob) or
// "n" (null, also for a value left out); a first line "loose" makes the
// table without the column types and NOT NULLs of the server's own.
// Every row is a record the server may answer with or one log line, and a
// record submitted for a level whose row was left out replaces it.
#include <sqlite3.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CachedRecordStore.h"
#include "FuzzText.h"
#include "SqliteRecordStore.h"
#include "StoredRecord.h"

namespace {

using namespace blockfall::server;

// A private folder for the run, removed at exit; memory-backed where there
// is one, since the store syncs every commit.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        const std::string base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        path = base + "/blockfall-fuzz-store.XXXXXX";
        if (!mkdtemp(path.data())) std::abort();
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& Scratch() {
    static const ScratchDir dir;
    return dir.path;
}

void Bind(sqlite3_stmt* statement, int index, std::string_view value) {
    if (value.size() >= 2 && value[1] == ':') {
        const std::string text(value.substr(2));
        switch (value[0]) {
            case 'i': sqlite3_bind_int64(statement, index, std::strtoll(text.c_str(), nullptr, 10)); return;
            case 'r': sqlite3_bind_double(statement, index, std::strtod(text.c_str(), nullptr)); return;
            case 't': sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); return;
            case 'x': {
                std::string bytes;
                for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
                    bytes.push_back(static_cast<char>(std::strtol(text.substr(i, 2).c_str(), nullptr, 16)));
                }
                sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                return;
            }
        }
    }
    sqlite3_bind_null(statement, index);
}

// Writes the rows of input into a new file at path, as some other program
// would have; rows the table refuses (a duplicate level, a NULL where the
// schema forbids one) are not written.
void WriteFile(const std::string& path, std::string_view input) {
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) std::abort();
    const bool loose = input.substr(0, 6) == "loose\n";
    if (loose) input.remove_prefix(6);
    sqlite3_exec(database,
                 loose ? "CREATE TABLE best_times (level INTEGER PRIMARY KEY, name, seconds, verified, run)"
                       : "CREATE TABLE best_times (level INTEGER PRIMARY KEY, name TEXT NOT NULL, seconds REAL NOT NULL,"
                         " verified INTEGER NOT NULL DEFAULT 0, run BLOB)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO best_times VALUES (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
    while (!input.empty()) {
        std::string_view line = input.substr(0, input.find('\n'));
        input.remove_prefix(std::min(input.size(), line.size() + 1));
        for (int column = 1; column <= 5; ++column) {
            const std::string_view value = line.substr(0, line.find('|'));
            Bind(insert, column, value);
            line.remove_prefix(std::min(line.size(), value.size() + 1));
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(database);
}

// The levels of the rows the file holds that a table read can reach.
std::vector<int> RowLevels(const std::string& path) {
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) std::abort();
    std::vector<int> levels;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(database, "SELECT level FROM best_times WHERE level BETWEEN 1 AND 2147483647 ORDER BY level", -1, &select,
                       nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) levels.push_back(sqlite3_column_int(select, 0));
    sqlite3_finalize(select);
    sqlite3_close(database);
    return levels;
}

std::unique_ptr<CachedRecordStore> Open(const std::string& path, std::vector<std::string>& notes) {
    auto note = [&notes](const std::string& line) { notes.push_back(line); };
    return std::make_unique<CachedRecordStore>(std::make_unique<SqliteRecordStore>(path, RecordStore::DigestOf{}, note));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Scratch() + "/records.sqlite";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((path + suffix).c_str());
    WriteFile(path, fuzz::Text(data, size));
    const std::vector<int> rows = RowLevels(path);

    std::vector<std::string> notes;
    std::unique_ptr<CachedRecordStore> store;
    try {
        store = Open(path, notes);
    } catch (const RecordStore::Failure& failure) {
        const std::string what = failure.what();
        FUZZ_CHECK(what.find('\n') == std::string::npos, "a store that cannot open says why in one line");
        return 0;
    }
    const std::vector<Record> served = store->Records(INT_MAX);
    FUZZ_CHECK(served.size() + notes.size() == rows.size(), "every row is a record or one line");
    for (const std::string& line : notes) {
        FUZZ_CHECK(line.rfind(path + ": the record of level ", 0) == 0, "a line names the file and the level");
        FUZZ_CHECK(line.find('\n') == std::string::npos, "a left-out row is one line");
    }
    for (const Record& record : served) FUZZ_CHECK(!StoredRecord::Fault(record), "only sound records are answered");

    // The largest time there is: it beats no sound record, and replaces
    // every row that was left out.
    std::vector<Record> submitted;
    for (int level : rows) submitted.push_back(Record{level, "Ada", FLT_MAX, false, nullptr});
    const auto results = store->SubmitBatch(submitted);
    std::vector<Record> expected;
    std::size_t next = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool sound = next < served.size() && served[next].level == rows[i];
        const bool beats = !sound || FLT_MAX < served[next].time;
        FUZZ_CHECK((results[i] == RecordStore::SubmitResult::Stored) == beats, "a left-out row is replaced, a record compared");
        expected.push_back(beats ? submitted[i] : served[next]);
        if (sound) ++next;
    }

    // What the file holds now is what was answered.
    store.reset();
    notes.clear();
    store = Open(path, notes);
    FUZZ_CHECK(notes.empty(), "no row is left out once each was replaced");
    const std::vector<Record> again = store->Records(INT_MAX);
    FUZZ_CHECK(again.size() == expected.size(), "the file holds the records answered");
    for (std::size_t i = 0; i < again.size(); ++i) {
        FUZZ_CHECK(again[i].level == expected[i].level && again[i].name == expected[i].name && again[i].time == expected[i].time,
                   "the file holds the records answered");
    }
    return 0;
}
