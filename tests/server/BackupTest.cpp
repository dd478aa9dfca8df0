// Backups of a running server's records: the SQLite file through SQLite's
// backup API (as sqlite3's .backup uses it), restored by copying it back
// while the server is stopped, and a PostgreSQL database through pg_dump
// and pg_restore. A second server on an SQLite file is still refused,
// whatever path it names the file by.
#include "GameRequests.h"
#include "ScratchPostgres.h"
#include "ServerProcess.h"
#include "support/TempDirectory.h"

#include "common/UrlText.h"
#include "engine/net/Http.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace blockfall::server::test {
namespace {

const std::string SECRET = "backup test secret";

// Copies the database at from into a new file at to, page by page, the way
// sqlite3's .backup does; the SQLite result code.
int BackUp(const std::string& from, const std::string& to) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    int result = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (result == SQLITE_OK) result = sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (!backup) {
            result = sqlite3_errcode(target);
        } else {
            result = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            result = result == SQLITE_DONE ? finished : result;
        }
    }
    sqlite3_close(target);
    sqlite3_close(source);
    return result;
}

// "LEVEL,NAME,TIME;" for each row of the file, read with plain SQL.
std::string RowsOf(const std::string& path) {
    sqlite3* database = nullptr;
    std::string rows;
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            database, "SELECT level, name, seconds FROM best_times ORDER BY level",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += std::string(values[0]) + "," + values[1] + "," + values[2] + ";";
                return 0;
            },
            &rows, nullptr);
    }
    sqlite3_close(database);
    return rows;
}

TEST(SqliteBackupTest, ARunningServersFileBacksUpAndRestores) {
    TempDirectory directory;
    const std::string database = directory.File("records.sqlite");
    const std::string copy = directory.File("backup.sqlite");
    {
        ServerProcess server(directory, {database, SECRET});
        const int port = server.WaitForPort();
        ASSERT_NE(port, 0) << ReadFile(server.StderrPath());
        GameClient client(port, SECRET);
        ASSERT_EQ(client.Replace(1, "Ann", "12.5"), "ok");
        ASSERT_EQ(client.Replace(2, "Bob", "30"), "ok");

        ASSERT_EQ(BackUp(database, copy), SQLITE_OK) << "the running server's file could not be read";
        EXPECT_EQ(RowsOf(copy), "1,Ann,12.5;2,Bob,30.0;");

        // The server writes on after the backup; the backup keeps its moment.
        EXPECT_EQ(client.Replace(1, "Cy", "10"), "ok");
        EXPECT_EQ(client.Find(1), "1,Cy,10");
        // The worst stop, which leaves the later write in the WAL.
        server.Kill();
    }
    // Restore as the README says: the WAL and its index of the old state
    // removed, the backup copied over the file.
    ASSERT_TRUE(std::filesystem::exists(database + "-wal"));
    std::filesystem::remove(database + "-wal");
    std::filesystem::remove(database + "-shm");
    std::filesystem::copy_file(copy, database, std::filesystem::copy_options::overwrite_existing);
    TempDirectory restoredDirectory;  // A log of its own, without the first server's port.
    ServerProcess restored(restoredDirectory, {database, SECRET});
    const int port = restored.WaitForPort();
    ASSERT_NE(port, 0) << ReadFile(restored.StderrPath());
    GameClient client(port, SECRET);
    EXPECT_EQ(client.Find(1), "1,Ann,12.5");
    EXPECT_EQ(client.Find(2), "2,Bob,30");
}

// The README's PostgreSQL backup: pg_dump while the server runs, and
// pg_restore into the same database with the server stopped brings back the
// records of the dump's moment.
TEST(PostgresBackupTest, ADumpWhileServingRestoresItsRecords) {
    if (!ScratchPostgres::IsConfigured()) GTEST_SKIP() << ScratchPostgres::URL_VARIABLE << " not set";
    if (std::system("command -v pg_dump >/dev/null && command -v pg_restore >/dev/null") != 0) GTEST_SKIP() << "no pg_dump";
    ScratchPostgres postgres;
    TempDirectory directory;
    const std::string dump = directory.File("records.dump");
    {
        ServerProcess server(directory, {postgres.Url(), SECRET});
        const int port = server.WaitForPort();
        ASSERT_NE(port, 0) << ReadFile(server.StderrPath());
        GameClient client(port, SECRET);
        ASSERT_EQ(client.Replace(1, "Ann", "12.5"), "ok");
        ASSERT_EQ(std::system(("pg_dump -Fc -d '" + postgres.Url() + "' -f '" + dump + "'").c_str()), 0);
        EXPECT_EQ(client.Replace(1, "Cy", "10"), "ok");
        EXPECT_EQ(client.Replace(2, "Bob", "30"), "ok");
        EXPECT_EQ(server.Terminate(), 0);
    }
    ASSERT_EQ(std::system(("pg_restore --clean --if-exists -d '" + postgres.Url() + "' '" + dump + "'").c_str()), 0);
    TempDirectory restoredDirectory;
    ServerProcess restored(restoredDirectory, {postgres.Url(), SECRET});
    const int port = restored.WaitForPort();
    ASSERT_NE(port, 0) << ReadFile(restored.StderrPath());
    GameClient client(port, SECRET);
    EXPECT_EQ(client.Find(1), "1,Ann,12.5");
    EXPECT_EQ(client.Find(2), "zero");
}

// The in-memory cache of a server is right only while it is the file's one
// writer: a second server refuses to start on the file, named the same way
// or through a symlink, and starts once the first has stopped.
TEST(SqliteBackupTest, ASecondServerOnTheFileIsRefused) {
    TempDirectory directory;
    const std::string database = directory.File("records.sqlite");
    std::filesystem::create_directory(directory.File("other"));
    const std::string link = directory.File("other/link.sqlite");
    std::filesystem::create_symlink(database, link);

    std::optional<ServerProcess> first;
    first.emplace(directory, ServerProcess::Settings{database, SECRET});
    ASSERT_NE(first->WaitForPort(), 0) << ReadFile(first->StderrPath());
    for (const std::string& path : {database, link}) {
        SCOPED_TRACE(path);
        TempDirectory elsewhere;
        ServerProcess second(elsewhere, {path, SECRET});
        int status = 0;
        ASSERT_TRUE(second.ExitWithin(std::chrono::seconds(30), status)) << "a second server runs on the file";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_NE(ReadFile(second.StderrPath()).find("in use by another process"), std::string::npos)
            << ReadFile(second.StderrPath());
    }
    first->Terminate();
    first.reset();
    TempDirectory elsewhere;
    ServerProcess next(elsewhere, {link, SECRET});
    EXPECT_NE(next.WaitForPort(), 0) << ReadFile(next.StderrPath());
}

}  // namespace
}  // namespace blockfall::server::test
