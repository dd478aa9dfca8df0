// Two servers on one PostgreSQL database, as behind a load balancer: what
// one stores the other finds at once, both ways, also after one of them has
// lost its database connections and made new ones.
#include "GameRequests.h"
#include "ScratchPostgres.h"
#include "ServerProcess.h"
#include "support/TempDirectory.h"

#include "common/UrlText.h"
#include "engine/net/Http.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace blockfall::server::test {
namespace {

const std::string SECRET = "shared store test secret";

std::string WithApplicationName(const std::string& url, const std::string& name) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "application_name=" + name;
}

// Ends every connection the server named application has open; how many.
int TerminateConnectionsOf(const std::string& url, const std::string& application) {
    PGconn* connection = PQconnectdb(url.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        ADD_FAILURE() << PQerrorMessage(connection);
        PQfinish(connection);
        return 0;
    }
    const char* values[] = {application.c_str()};
    PGresult* result = PQexecParams(connection,
                                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                    " WHERE datname = current_database() AND application_name = $1",
                                    1, nullptr, values, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQerrorMessage(connection);
    const int terminated = PQntuples(result);
    PQclear(result);
    PQfinish(connection);
    return terminated;
}

TEST(SharedStoreTest, TwoServersFindEachOthersRecordsAtOnce) {
    if (!ScratchPostgres::IsConfigured()) GTEST_SKIP() << ScratchPostgres::URL_VARIABLE << " not set";
    ScratchPostgres postgres;
    TempDirectory directoryA, directoryB;
    ServerProcess serverA(directoryA, {WithApplicationName(postgres.Url(), "server-a"), SECRET});
    ServerProcess serverB(directoryB, {WithApplicationName(postgres.Url(), "server-b"), SECRET});
    const int portA = serverA.WaitForPort(), portB = serverB.WaitForPort();
    ASSERT_NE(portA, 0) << ReadFile(serverA.StderrPath());
    ASSERT_NE(portB, 0) << ReadFile(serverB.StderrPath());
    GameClient a(portA, SECRET), b(portB, SECRET);

    // Each round: a new record through one server is the other's at once,
    // a better one through the other comes back, and a worse one is kept
    // out whichever server it reaches. The second round runs after B's
    // connections were cut.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int level = 10 + round;
        if (round == 1) ASSERT_GT(TerminateConnectionsOf(postgres.Url(), "server-b"), 0) << "B held no connection";
        EXPECT_EQ(b.Find(level), "zero");
        // Times of their own each round: a digest covers no level, and each
        // is taken once.
        const std::string ann = std::to_string(20 + round), bob = std::to_string(15 + round), cy = std::to_string(17 + round);
        ASSERT_EQ(a.Replace(level, "Ann", ann), "ok");
        EXPECT_EQ(b.Find(level), std::to_string(level) + ",Ann," + ann);
        ASSERT_EQ(b.Replace(level, "Bob", bob), "ok");
        EXPECT_EQ(a.Find(level), std::to_string(level) + ",Bob," + bob);
        EXPECT_EQ(a.Replace(level, "Cy", cy), "kept");  // worse than what B stored
        EXPECT_EQ(b.Find(level), std::to_string(level) + ",Bob," + bob);
        const std::string entry = std::to_string(level) + "-Bob-" + bob + ";";
        EXPECT_NE(a.Table().find(entry), std::string::npos) << a.Table();
        EXPECT_NE(b.Table().find(entry), std::string::npos) << b.Table();
    }
    // And the reverse cut: A lost its connections, B's writes still reach it.
    ASSERT_GT(TerminateConnectionsOf(postgres.Url(), "server-a"), 0) << "A held no connection";
    ASSERT_EQ(b.Replace(12, "Dee", "9"), "ok");
    EXPECT_EQ(a.Find(12), "12,Dee,9");
}

}  // namespace
}  // namespace blockfall::server::test
