#pragma once

#include <string>

namespace blockfall::server::test {

// A database of its own for one test, in the cluster that the environment
// variable BLOCKFALL_TEST_PG_URL points at (scripts/pg_cluster.sh starts one),
// dropped afterwards. Tests run in parallel processes, so they never share.
class ScratchPostgres {
public:
    static constexpr const char* URL_VARIABLE = "BLOCKFALL_TEST_PG_URL";

    // False when the variable is not set: the PostgreSQL cases skip.
    static bool IsConfigured();

    ScratchPostgres();  // Throws std::runtime_error when the cluster refuses.
    ~ScratchPostgres();
    ScratchPostgres(const ScratchPostgres&) = delete;
    ScratchPostgres& operator=(const ScratchPostgres&) = delete;

    // A postgresql:// URL of the new database.
    const std::string& Url() const { return url; }

private:
    std::string clusterUrl;
    std::string name;
    std::string url;
};

}  // namespace blockfall::server::test
