/*
 * Creates a uniquely named PostgreSQL database on construction and drops it on destruction, each
 * over its own short-lived connection to the configured cluster. The name is fixed first, then the
 * database is created, and the URL handed to tests is the cluster's URL with the database part
 * swapped.
 */
#include "ScratchPostgres.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace blockfall::server::test {

namespace {

void Execute(const std::string& clusterUrl, const std::string& sql) {
    PGconn* connection = PQconnectdb(clusterUrl.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string error = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("cannot reach the test cluster: " + error);
    }
    PGresult* result = PQexec(connection, sql.c_str());
    const bool good = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQfinish, which frees the connection that owns the message text.
    const std::string error = PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    if (!good) throw std::runtime_error(sql + ": " + error);
}

// postgresql://[user@][host][:port][/database][?parameters] with the
// database replaced.
std::string WithDatabase(const std::string& url, const std::string& database) {
    const std::size_t authority = url.find("://");
    if (authority == std::string::npos) throw std::runtime_error("not a postgresql:// URL");
    const std::size_t pathAt = url.find_first_of("/?", authority + 3);
    if (pathAt == std::string::npos) return url + "/" + database;
    const std::size_t queryAt = url.find('?', pathAt);
    const std::string query = queryAt == std::string::npos ? "" : url.substr(queryAt);
    return url.substr(0, pathAt) + "/" + database + query;
}

}  // namespace

bool ScratchPostgres::IsConfigured() {
    const char* value = std::getenv(URL_VARIABLE);
    return value && *value;
}

ScratchPostgres::ScratchPostgres() {
    if (!IsConfigured()) throw std::runtime_error(std::string(URL_VARIABLE) + " is not set");
    clusterUrl = std::getenv(URL_VARIABLE);
    static std::atomic<int> counter{0};
    // The process id separates parallel test processes; the counter separates objects within one
    // process.
    name = "blockfall_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    Execute(clusterUrl, "CREATE DATABASE " + name);
    url = WithDatabase(clusterUrl, name);
}

ScratchPostgres::~ScratchPostgres() {
    try {
        // FORCE ends sessions that are still connected, which would otherwise make the drop fail.
        Execute(clusterUrl, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    } catch (const std::exception&) {
        // A leftover database in a throwaway cluster harms nothing.
    }
}

}  // namespace blockfall::server::test
