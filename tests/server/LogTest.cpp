// The request log: whole lines whatever the threads, a file that rotates
// within its size, and nothing in it that would let a reader sign requests
// or reach the database.
#include "GameRequests.h"
#include "ScratchPostgres.h"
#include "ServerLog.h"
#include "ServerProcess.h"
#include "support/TempDirectory.h"

#include "common/Md5.h"
#include "engine/net/Http.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

namespace blockfall::server::test {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Text that ends in a newline splits into its lines plus one empty piece, so "a\nb\n" gives a and
// b once that piece is dropped. A last line without its newline leaves text in the piece and fails
// the check.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines = Split(text, '\n');
    EXPECT_EQ(lines.back(), "") << "the last line is cut";
    lines.pop_back();
    return lines;
}

TEST(ServerLogTest, RotationKeepsTheFileAndItsOlderPartWithinTheSize) {
    TempDirectory directory;
    const std::string path = directory.File("requests.log");
    constexpr std::uint64_t MAX_BYTES = 8192;
    {
        ServerLog log(path, MAX_BYTES);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 500; ++i) {
                    log.Request("127.0.0.1", "POST", "/zarvel/find_time.php", 200 + t, i * 0.5,
                                i % 7 == 0 ? "digest mismatch" : "");
                }
            });
        }
        for (auto& thread : threads) thread.join();
        log.Message("last line");
        log.Flush();
        EXPECT_LE(std::filesystem::file_size(path) + std::filesystem::file_size(path + ".1"), MAX_BYTES);
    }
    const std::regex shape(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (127\.0\.0\.1 POST /zarvel/find_time\.php 20[0-3] \d+\.\d{3} ms( \(digest mismatch\))?|last line))");
    for (const std::string& file : {path + ".1", path}) {
        SCOPED_TRACE(file);
        const auto lines = Lines(ReadFile(file));
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, shape)) << line;
    }
    EXPECT_NE(ReadFile(path).find("last line"), std::string::npos) << "the newest lines must be in the file itself";
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
}

TEST(ServerLogTest, NetworkTextCannotForgeALine) {
    TempDirectory directory;
    const std::string path = directory.File("requests.log");
    {
        ServerLog log(path, 1 << 20);
        log.Request("127.0.0.1", "GET\r\n2026-01-01T00:00:00.000Z POST", "/a b\x1B[2J", 200, 1.0, "");
        log.Request("127.0.0.1", std::string(5000, 'G'), "/", 400, 1.0, "malformed request");
    }
    const auto lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("GET??2026-01-01T00:00:00.000Z?POST /a?b?[2J 200"), std::string::npos) << lines[0];
    EXPECT_LT(lines[1].size(), 400u);
}

// Request text that is not UTF-8 (or would reorder the line on a terminal)
// is written as \xNN escapes; readable UTF-8 stays as it is.
TEST(ServerLogTest, RequestTextThatIsNotPlainUtf8IsEscaped) {
    const struct {
        std::string path;
        std::string logged;
    } cases[] = {
        {"/a\xFF\xFE", "/a\\xFF\\xFE"},
        {"/\xC3", "/\\xC3"},                                    // cut short
        {"/\xC0\xAF", "/\\xC0\\xAF"},                           // overlong "/"
        {"/\xED\xA0\x80", "/\\xED\\xA0\\x80"},                  // a surrogate
        {"/\xC2\x85", "/\\xC2\\x85"},                           // a C1 control (next line)
        {"/x\xE2\x80\xAEgpj.exe", "/x\\xE2\\x80\\xAEgpj.exe"},  // right-to-left override
        {"/a\\xFF", "/a\\x5CxFF"},                              // a backslash cannot forge an escape
        {"/\xD0\x81\xD0\xB6/Jos\xC3\xA9", "/\xD0\x81\xD0\xB6/Jos\xC3\xA9"},
    };
    TempDirectory directory;
    const std::string path = directory.File("requests.log");
    {
        ServerLog log(path, 1 << 20);
        for (const auto& c : cases) log.Request("127.0.0.1", "GET", c.path, 404, 1.0, "unknown path");
        log.Request("127.0.0.1", "G\xFF", "/", 400, 1.0, "run refused: \xFF\n");
    }
    const auto lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(lines[i].find("GET " + cases[i].logged + " 404 "), std::string::npos) << lines[i];
    EXPECT_NE(lines.back().find("G\\xFF / 400 "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("(run refused: \\xFF?)"), std::string::npos) << lines.back();
}

// The real binary with --log: its start-up lines and the lines of requests
// that carry the secret's digest hold none of it, and no database password.
TEST(ServerLogTest, TheLogFileNeverHoldsTheSecretADigestANameOrAPassword) {
    const std::string secret = "log test secret";
    const std::string password = "pw-7c1d";
    TempDirectory directory;
    std::optional<ScratchPostgres> postgres;
    std::string database = directory.File("records.sqlite");
    if (ScratchPostgres::IsConfigured()) {
        postgres.emplace();
        // The test cluster trusts local connections and ignores it.
        database = postgres->Url() + (postgres->Url().find('?') == std::string::npos ? "?" : "&") + "password=" + password;
    }
    const std::string logPath = directory.File("requests.log");
    ServerProcess server(directory, {database, secret, {"--log", logPath, "--log-max-mb", "1"}});
    const int port = server.WaitForPort(logPath);
    ASSERT_NE(port, 0) << ReadFile(server.StderrPath());
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    const Fields find = FindFields(3, secret);
    const Fields add = SubmitFields(3, "Ann Lovelace", "12.5", secret);
    engine::HttpClient client;
    const struct {
        std::string path;
        Fields fields;
        int status;
    } requests[] = {
        {"/zarvel/add_time.php?", add, 200},
        {"/zarvel/find_time.php?", find, 200},
        {"/zarvel/find_time.php?hashPost=" + find[1].second, find, 200},  // a digest in the query
        {"/zarvel/find_time.php?", FindFields(3, "wrong"), 403},
        {"/zarvel/read_time.php", TableFields(secret), 200},
    };
    for (const auto& r : requests) {
        auto request = client.PostForm(base + r.path, r.fields);
        WaitFor(client, request);
        EXPECT_EQ(request->Status(), r.status) << r.path;
    }
    const int status = server.Terminate();  // Writes out the buffered lines.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string log = ReadFile(logPath);
    EXPECT_EQ(Lines(log).size(), 2 + std::size(requests)) << log;  // start, stop and one per request
    const std::string forbidden[] = {secret,   common::Md5Hex(secret), find[1].second, add[3].second, "Ann", "Lovelace",
                                     password, "postgresql://"};
    for (const std::string& text : forbidden) EXPECT_EQ(log.find(text), std::string::npos) << text << " in\n" << log;
    EXPECT_EQ(ReadFile(server.StderrPath()), "") << "with --log, standard error stays quiet";
}

// logrotate's way: the file is moved aside, SIGHUP, and the server writes
// on at the original path while the moved file keeps what came before.
// SIGHUP never stops the server, whether it logs to a file or not.
TEST(ServerLogTest, SighupStartsANewFileAtTheLogPathAndNeverStopsTheServer) {
    const std::string secret = "reopen test secret";
    TempDirectory directory;
    const std::string logPath = directory.File("requests.log");
    ServerProcess server(directory, {directory.File("records.sqlite"), secret, {"--log", logPath}});
    const int port = server.WaitForPort(logPath);
    ASSERT_NE(port, 0) << ReadFile(server.StderrPath());
    engine::HttpClient client;
    auto find = [&](int level) {
        auto request =
            client.PostForm("http://127.0.0.1:" + std::to_string(port) + "/zarvel/find_time.php?", FindFields(level, secret));
        WaitFor(client, request);
        return request->Status();
    };
    auto waitForLine = [&](const std::string& text, std::size_t count) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Count(ReadFile(logPath), text) < count && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Count(ReadFile(logPath), text) >= count;
    };
    const std::string rotated[] = {logPath + ".1", logPath + ".2"};
    for (std::size_t round = 0; round < std::size(rotated); ++round) {
        SCOPED_TRACE(rotated[round]);
        ASSERT_EQ(find(1), 200);
        // The find's line is out before the move, so which file it lands in is known.
        ASSERT_TRUE(waitForLine("find_time.php", round == 0 ? 1 : 2));
        std::filesystem::rename(logPath, rotated[round]);
        server.Signal(SIGHUP);
        ASSERT_TRUE(waitForLine("reopened its log", 1)) << "no new file at " << logPath;
        EXPECT_EQ(find(2), 200) << "the server answers after SIGHUP";
    }
    const int status = server.Terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // Nothing is lost or written twice: one start line, three finds, two
    // reopen lines and one stop line across the three files, each find
    // before its rename in the file it was written to.
    const std::string first = ReadFile(rotated[0]), second = ReadFile(rotated[1]), last = ReadFile(logPath);
    EXPECT_NE(first.find("listening on"), std::string::npos) << first;
    EXPECT_EQ(Lines(first).size(), 2u) << first;    // start, find
    EXPECT_EQ(Lines(second).size(), 3u) << second;  // reopened, find, find
    EXPECT_EQ(Lines(last).size(), 3u) << last;      // reopened, find, stopping
    EXPECT_NE(last.find("blockfall-server stopping"), std::string::npos) << last;

    // Logging to standard error, SIGHUP is a no-op.
    TempDirectory quiet;
    ServerProcess plain(quiet, {quiet.File("records.sqlite"), secret});
    ASSERT_NE(plain.WaitForPort(), 0) << ReadFile(plain.StderrPath());
    plain.Signal(SIGHUP);
    int exited = 0;
    EXPECT_FALSE(plain.ExitWithin(std::chrono::milliseconds(300), exited)) << "SIGHUP stopped the server: " << exited;
}

}  // namespace
}  // namespace blockfall::server::test
