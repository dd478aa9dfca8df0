#pragma once
// A real blockfall-server for one test: its own temporary folder with a
// SQLite file and a secret file, listening on a free loopback port.
#include <string>

#include <sys/types.h>

class BestTimeServer {
public:
    explicit BestTimeServer(const std::string& secret);
    ~BestTimeServer();
    BestTimeServer(const BestTimeServer&) = delete;
    BestTimeServer& operator=(const BestTimeServer&) = delete;

    // Waits (up to a generous bound) for the port from the server's log;
    // false when it never started.
    bool Start();
    void Stop();

    // "http://127.0.0.1:PORT", the base address the game is configured with.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    std::string directory;
    std::string secret;
    pid_t pid = -1;
    int port = 0;
};
