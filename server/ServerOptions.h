#pragma once

#include <optional>
#include <string>
#include <vector>

namespace blockfall::server {

// The command line of blockfall-server.
class ServerOptions {
public:
    static constexpr const char* USAGE =
        "usage: blockfall-server [--port N] [--bind ADDRESS] [--db FILE|postgresql://URL]\n"
        "                        [--secret-file FILE] [--max-level N] [--threads N]\n"
        "  --port         TCP port to listen on (default 8080; 0 picks a free one)\n"
        "  --bind         address to listen on (default 127.0.0.1)\n"
        "  --db           SQLite file (default besttimes.sqlite) or a postgresql:// URL\n"
        "  --secret-file  file holding the secret shared with the game\n"
        "                 (default: the BLOCKFALL_SECRET environment variable)\n"
        "  --max-level    highest level number accepted (default 50)\n"
        "  --threads      event loops, one thread each (default: one per core)\n";

    unsigned short port = 8080;
    std::string bind = "127.0.0.1";
    std::string database = "besttimes.sqlite";
    std::string secretFile;
    int maxLevel = 50;
    unsigned threads = 0; // 0: one per core.
    bool help = false;

    // Takes "--flag value" and "--flag=value". No value, and a message in
    // error, for an unknown flag or a bad value.
    static std::optional<ServerOptions> Parse(const std::vector<std::string>& arguments, std::string& error);
};

} // namespace blockfall::server
