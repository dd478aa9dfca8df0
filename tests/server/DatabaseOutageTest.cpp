// blockfall-server against a PostgreSQL database that goes away: its
// connections cut, the database restarted, or not there yet at start. Every
// request is answered within a bound (503 while the database is away), the
// server recovers by itself and stops on SIGTERM in every state.
#include "BestTimeService.h"
#include "GameRequests.h"
#include "RawClient.h"
#include "ScratchPostgres.h"
#include "ServerProcess.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace blockfall::server::test {
namespace {

using namespace std::chrono_literals;

const std::string SECRET = "outage test secret";
// Far above what an answer takes (a connection attempt is bounded at two
// seconds, a wait for a free connection as well): only a hang exceeds it.
constexpr auto ANSWER_WITHIN = 10s;
// The bound on a stop: from SIGTERM to the server's exit, whether the database is up or down at
// that moment.
constexpr auto STOP_WITHIN = 15s;

// Status 0 covers every way of getting no whole reply: the connection fails, the server has not
// closed it within ANSWER_WITHIN, or the text does not begin as HTTP/1.1.
struct Answer {
    int status = 0;  // 0: no answer in time.
    std::string body;
};

// Builds a form body such as "level=3&name=Ann%20Lee". Only the values are escaped; the names go
// in as they are, so they must be plain words.
std::string FormText(const Fields& fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        if (!text.empty()) text += '&';
        text += name + '=';
        // The byte has to be unsigned: isalnum is undefined for negative values, and a
        // sign-extended 0xC3 would print as FFFFFFC3 instead of C3.
        for (unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
                text += static_cast<char>(c);
            } else {
                // Room for the percent sign, two hex digits and the terminating null.
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                text += escaped;
            }
        }
    }
    return text;
}

// Sends one request on a connection of its own. "Connection: close" makes the server end the
// connection after its reply, so the end of the reply is known without parsing its length. Fields
// are meant for POST: only then are the type and length of the body announced.
Answer Ask(int port, const std::string& method, const std::string& path, const Fields& fields = {}) {
    RawClient client(static_cast<unsigned short>(port));
    if (!client.Connected()) return {};
    const std::string body = FormText(fields);
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (method == "POST") {
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    client.Send(request + "\r\n" + body);
    bool closed = false;
    const std::string reply = client.Read(ANSWER_WITHIN, closed);
    Answer answer;
    // A reply still open at the deadline counts as no answer, even if part of it arrived, so a
    // hang cannot pass for a status.
    if (!closed || reply.rfind("HTTP/1.1 ", 0) != 0) return answer;
    // Skips the nine characters of "HTTP/1.1 "; atoi then stops at the space after the code, so
    // "HTTP/1.1 503 ..." gives 503.
    answer.status = std::atoi(reply.c_str() + 9);
    const std::size_t bodyAt = reply.find("\r\n\r\n");
    if (bodyAt != std::string::npos) answer.body = reply.substr(bodyAt + 4);
    return answer;
}

// Uses the replace path, where a time must beat the stored one to be answered "ok". The tests
// therefore submit falling times for a level.
Answer Submit(int port, int level, const std::string& name, const std::string& time) {
    return Ask(port, "POST", std::string(BestTimeService::REPLACE_PATH), SubmitFields(level, name, time, SECRET));
}

Answer Find(int port, int level) { return Ask(port, "POST", std::string(BestTimeService::FIND_PATH), FindFields(level, SECRET)); }

// Asks until the answer has the status, each answer within its bound; the
// last answer.
Answer AskUntil(int status, int port, const std::string& path, std::chrono::seconds within) {
    const auto giveUp = std::chrono::steady_clock::now() + within;
    Answer answer;
    do {
        answer = Ask(port, "GET", path);
        // Status 0 ends the wait at once: an unanswered request is already a failure, and asking
        // again would hide it. The deadline is looked at only after an answer, so at least one
        // request is made.
        if (answer.status == status || answer.status == 0) return answer;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < giveUp);
    return answer;
}

// Each search resumes one character after the last match, so overlapping matches count too: "aa"
// is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A cluster of the test's own (scripts/pg_cluster.sh), which it may stop
// and start: the shared one serves tests running in parallel.
class OwnCluster {
public:
    // Only works out the paths and the URL; nothing runs until Start(). A server can thus be given
    // the address of a database that is not there yet.
    explicit OwnCluster(const TempDirectory& directory) : directory(directory.File("pg")) {
        // The cluster runs as postgres when the tests run as root.
        chmod(directory.Path().c_str(), 0755);
        // "this->" is needed because the parameter hides the member. A host that is an absolute
        // path makes libpq use a Unix socket in that directory, and the port then only selects the
        // socket's file name, so clusters in different directories do not collide.
        url = "postgresql://blockfall@/postgres?host=" + this->directory + "&port=5432";
    }
    // Also runs when a test leaves early through an ASSERT. The TempDirectory must be declared
    // before the cluster, so that it is destroyed after this stop.
    ~OwnCluster() { Stop(); }

    bool Start() { return Script("start"); }
    bool Stop() { return Script("stop"); }
    const std::string& Url() const { return url; }

private:
    // True only if the script ran to its end with exit code 0; death by a signal counts as
    // failure. The script's output is discarded.
    bool Script(const char* command) {
        const std::string line =
            std::string("bash '") + BLOCKFALL_PG_CLUSTER_SCRIPT + "' " + command + " '" + directory + "' >/dev/null 2>&1";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string directory;
    std::string url;
};

// Parts of the server's log lines for losing and regaining the database. The tests count them, so
// a change of wording in the server has to be made here as well.
const char* UNREACHABLE_LINE = "answering 503 until it is back";
const char* REACHABLE_LINE = "PostgreSQL reachable again";

// Skipping in SetUp keeps the test body from running. This also holds for the tests that use only
// an OwnCluster.
class DatabaseOutageTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ScratchPostgres::IsConfigured()) GTEST_SKIP() << ScratchPostgres::URL_VARIABLE << " not set";
    }
};

TEST_F(DatabaseOutageTest, TerminatedConnectionsAreReplaced) {
    TempDirectory directory;
    ScratchPostgres postgres;
    ServerProcess server(directory, {postgres.Url(), SECRET});
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << ReadFile(server.StderrPath());
    ASSERT_EQ(Submit(port, 3, "Ann", "12.5").status, 200);
    ASSERT_EQ(Ask(port, "GET", "/").status, 200);

    auto terminateAll = [&] {
        PGconn* connection = PQconnectdb(postgres.Url().c_str());
        ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
        // Leaves out its own backend, which would otherwise cut the query short, and the backends
        // of other databases, which may belong to tests running at the same time.
        PGresult* result = PQexec(connection,
                                  "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                  " WHERE datname = current_database() AND pid <> pg_backend_pid()");
        EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQerrorMessage(connection);
        // One row per backend cut. With none, the requests that follow would prove nothing.
        EXPECT_GT(PQntuples(result), 0) << "the server held no connection";
        PQclear(result);
        PQfinish(connection);
    };
    // Twice: the connections made after the first cut are cut as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        terminateAll();
        // No 503 is accepted here: the database itself is up, so a dead connection must be
        // replaced within the request that meets it.
        for (int request = 0; request < 4; ++request) ASSERT_EQ(Ask(port, "GET", "/").status, 200);
        EXPECT_EQ(Ask(port, "GET", "/healthz").status, 200);
        // Cut again, so that a write is the first request to meet the dead connections.
        terminateAll();
        // Submits 10 in the first round and 9 in the second: each beats the record before it
        // (12.5, then 10), so the reply is "ok" and not "kept".
        EXPECT_EQ(Submit(port, 3, "Bo", std::to_string(10 - round)).body, "ok");
        const Answer found = Find(port, 3);
        EXPECT_EQ(found.status, 200);
        EXPECT_NE(found.body.find("Bo"), std::string::npos) << found.body;
    }
    int status = -1;
    ASSERT_TRUE(server.TerminateWithin(STOP_WITHIN, status)) << "SIGTERM did not stop the server";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(DatabaseOutageTest, RestartAnswers503WhileDownThenRecovers) {
    TempDirectory directory;
    OwnCluster cluster(directory);
    ASSERT_TRUE(cluster.Start());
    ServerProcess server(directory, {cluster.Url(), SECRET});
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << ReadFile(server.StderrPath());
    ASSERT_EQ(Submit(port, 5, "Ann", "20").body, "ok");

    // Requests keep coming while the database stops: each is answered.
    bool stopped = false;
    // Stopping on a second thread lets requests overlap the shutdown. The loop below only collects
    // statuses, because an ASSERT returning before the join would destroy a joinable thread and
    // end the program. "stopped" is read only after the join.
    std::thread stopping([&] { stopped = cluster.Stop(); });
    std::vector<int> during;
    for (int request = 0; request < 20; ++request) {
        during.push_back(Ask(port, "GET", "/").status);
        during.push_back(Find(port, 5).status);
    }
    stopping.join();
    ASSERT_TRUE(stopped);
    // 200 before the database is gone and 503 after are both right; 0 would be a request left
    // without an answer.
    for (int status : during) EXPECT_TRUE(status == 200 || status == 503) << status;

    // The initializers run in the order written, so all six requests are made before the first
    // status is checked.
    struct {
        const char* what;
        Answer answer;
    } const whileDown[] = {
        {"page", Ask(port, "GET", "/")},
        {"health", Ask(port, "GET", "/healthz")},
        {"find", Find(port, 5)},
        {"table", Ask(port, "POST", std::string(BestTimeService::READ_PATH), TableFields(SECRET))},
        {"submit", Submit(port, 5, "Bo", "15")},
        {"page again", Ask(port, "GET", "/")},
    };
    for (const auto& [what, answer] : whileDown) EXPECT_EQ(answer.status, 503) << what;

    ASSERT_TRUE(cluster.Start());
    // Only this first request may be repeated while the server finds its database again; the ones
    // after it must succeed at once.
    EXPECT_EQ(AskUntil(200, port, "/", 30s).status, 200);
    EXPECT_EQ(Ask(port, "GET", "/healthz").status, 200);
    // Still Ann with 20: the submit answered with 503 left no record behind. The same submit is
    // then accepted, as 15 beats 20.
    EXPECT_NE(Find(port, 5).body.find("Ann"), std::string::npos);
    EXPECT_EQ(Submit(port, 5, "Bo", "15").body, "ok");

    int status = -1;
    ASSERT_TRUE(server.TerminateWithin(STOP_WITHIN, status)) << "SIGTERM did not stop the server";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Read once it has stopped: every line is written out by then.
    const std::string log = ReadFile(server.StderrPath());
    // One line for the whole outage, however many requests failed during it.
    EXPECT_EQ(Count(log, UNREACHABLE_LINE), 1u) << log;
    EXPECT_EQ(Count(log, REACHABLE_LINE), 1u) << log;
    EXPECT_EQ(Count(log, directory.Path()), 0u) << "the log names the database's address:\n" << log;
}

TEST_F(DatabaseOutageTest, StartsWhileTheDatabaseIsDownAndStopsWhileItIsDown) {
    TempDirectory directory;
    OwnCluster cluster(directory);
    // Started before the cluster has ever run, so the server has to open its port without a
    // database.
    ServerProcess server(directory, {cluster.Url(), SECRET});
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << "the server did not start without its database:\n" << ReadFile(server.StderrPath());
    for (int request = 0; request < 5; ++request) EXPECT_EQ(Ask(port, "GET", "/").status, 503);
    EXPECT_EQ(Ask(port, "GET", "/healthz").status, 503);
    EXPECT_EQ(Submit(port, 2, "Ann", "9").status, 503);

    ASSERT_TRUE(cluster.Start());
    EXPECT_EQ(AskUntil(200, port, "/healthz", 30s).status, 200);
    EXPECT_EQ(Submit(port, 2, "Ann", "9").body, "ok");

    ASSERT_TRUE(cluster.Stop());
    EXPECT_EQ(AskUntil(503, port, "/healthz", 30s).status, 503);
    int status = -1;
    ASSERT_TRUE(server.TerminateWithin(STOP_WITHIN, status)) << "SIGTERM did not stop the server while the database is down";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string log = ReadFile(server.StderrPath());
    // Two outages, the one at the start and the one after Stop(), with a single recovery between
    // them.
    EXPECT_EQ(Count(log, UNREACHABLE_LINE), 2u) << log;
    EXPECT_EQ(Count(log, REACHABLE_LINE), 1u) << log;
}

}  // namespace
}  // namespace blockfall::server::test
