#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace blockfall::server {

// The command line of blockfall-server, and the config file it may name:
// the file takes the same keys as the flags without their dashes
// ("port = 8080", "require-run = true"), and a flag wins over the file.
class ServerOptions {
public:
    static constexpr const char* USAGE =
        "usage: blockfall-server [--config FILE] [--check-config] [--version]\n"
        "                        [--port N] [--bind ADDRESS] [--db FILE|postgresql://URL]\n"
        "                        [--secret-file FILE] [--max-level N] [--threads N]\n"
        "                        [--log FILE|off] [--log-max-mb N] [--write-queue N]\n"
        "                        [--max-connections N] [--max-per-client N] [--head-timeout S]\n"
        "                        [--verifier PATH] [--data DIR] [--verify-workers N] [--verify-queue N]\n"
        "                        [--verify-per-client N] [--verify-timeout S] [--verify-memory MIB]\n"
        "                        [--verify-fork on|off]\n"
        "                        [--require-run] [--body-memory MIB] [--trusted-proxy ADDRESS]...\n"
        "  --config       file of KEY = VALUE lines, the keys of the flags below\n"
        "                 without their dashes (# starts a comment); flags win\n"
        "  --check-config read the options and the config file, say whether they\n"
        "                 are good and exit\n"
        "  --version      print the version and exit\n"
        "  --port         TCP port to listen on (default 8080; 0 picks a free one)\n"
        "  --bind         address to listen on (default 127.0.0.1)\n"
        "  --db           SQLite file (default besttimes.sqlite) or a postgresql:// URL\n"
        "  --secret-file  file holding the secret shared with the game\n"
        "                 (default: the BLOCKFALL_SECRET environment variable)\n"
        "  --max-level    highest level number accepted (default 50)\n"
        "  --threads      event loops, one thread each (default: one per core)\n"
        "  --verifier     the run verifier (default: blockfall-verify beside this program)\n"
        "  --data         data folder the verifier reads the levels from (default: its own)\n"
        "  --verify-workers  runs replayed at once (default: half the cores, at least 1)\n"
        "  --verify-queue    runs that may wait for a worker before 503 (default 64)\n"
        "  --verify-per-client  runs of one address queued or replayed at once\n"
        "                 before 503 (default 2)\n"
        "  --verify-timeout  seconds one replay may take, wall clock and CPU (default 30)\n"
        "  --verify-memory   address space of one replay in MiB, 0 for no limit (default 1024)\n"
        "  --verify-fork     on: runs are forked from one verifier started once; off: one\n"
        "                    verifier started per run (default on)\n"
        "  --require-run  refuse records that come without a run\n"
        "  --log          request log file, or off (default: standard error)\n"
        "  --log-max-mb   size the log file and its one older part (FILE.1) keep\n"
        "                 together at most (default 64)\n"
        "  --write-queue  writes that may wait for the disk before more are\n"
        "                 answered 503 (default 4096)\n"
        "  --max-connections  open connections at most (default: what the\n"
        "                 open-file limit allows)\n"
        "  --max-per-client   open connections from one address at most (default: a\n"
        "                 sixteenth of --max-connections, 4 to 256; a trusted proxy has no cap)\n"
        "  --head-timeout seconds a connection has to send a whole request\n"
        "                 before it is closed (default 5)\n"
        "  --body-memory  MiB the bodies of uploads with a run may take at once before\n"
        "                 more are answered 503 (default 64, less on a small machine)\n"
        "  --trusted-proxy  address of a proxy whose X-Forwarded-For names the client\n"
        "                 (repeatable; exact IPv4 or IPv6 addresses)\n";

    unsigned short port = 8080;
    std::string bind = "127.0.0.1";
    std::string database = "besttimes.sqlite";
    std::string secretFile;
    int maxLevel = 50;
    unsigned threads = 0;  // 0: one per core.
    std::string verifier;  // Empty: blockfall-verify beside the server.
    std::string dataDirectory;
    unsigned verifyWorkers = 0;  // 0: half the cores, at least 1.
    unsigned verifyQueue = 64;
    unsigned verifyPerClient = 2;
    unsigned verifySeconds = 30;
    unsigned verifyMemoryMiB = 1024;
    bool verifyFork = true;  // Off: the verifier is started afresh for each run.
    bool requireRun = false;
    std::string logFile;  // Empty: standard error.
    bool logOff = false;
    double logMaxMegabytes = 64.0;  // The file and FILE.1 together.
    std::size_t writeQueue = 4096;
    std::size_t maxConnections = 0;  // 0: from the open-file limit.
    std::size_t maxPerClient = 0;    // 0: from maxConnections.
    double headTimeoutSeconds = 5.0;
    unsigned bodyMemoryMiB = 0;               // 0: 64, or less on a small machine.
    std::vector<std::string> trustedProxies;  // Flags replace the file's list.
    std::string configFile;                   // Empty: none.
    bool checkConfig = false;
    bool help = false;
    bool version = false;

    // Takes "--flag value" and "--flag=value", and reads the file of
    // --config (unless --help or --version is asked). No value, and one line
    // in error, for an unknown flag or key, a bad value or an unreadable
    // file; a line about the file names it and the line number. No message
    // quotes a value: the one of --db may hold a password.
    static std::optional<ServerOptions> Parse(const std::vector<std::string>& arguments, std::string& error);
};

}  // namespace blockfall::server
