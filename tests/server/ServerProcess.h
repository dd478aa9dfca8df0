#pragma once

#include "support/TempDirectory.h"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace blockfall::server::test {

// The real blockfall-server binary in a child process, listening on a free
// loopback port. Its standard error goes to a file (StderrPath) so that a
// full pipe can never stall it.
class ServerProcess {
public:
    struct Settings {
        std::string database;
        std::string secret;
        std::vector<std::string> arguments;  // More flags.
        unsigned long openFileLimit = 0;     // Soft and hard RLIMIT_NOFILE; 0: as inherited.
    };

    ServerProcess(const TempDirectory& directory, const Settings& settings);
    ~ServerProcess();  // Kills the server if it still runs.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The port from the server's "listening on" line in logPath (standard
    // error unless --log was given); 0 if it never came.
    int WaitForPort(const std::string& logPath) const;
    int WaitForPort() const { return WaitForPort(stderrPath); }

    const std::string& StderrPath() const { return stderrPath; }

    void Signal(int signal) const;  // Sends it; the server may go on.
    // Waits for the server to end by itself: false (and the server is
    // killed) when it still runs after the time, else true with its exit
    // status in status.
    bool ExitWithin(std::chrono::milliseconds within, int& status);
    void Kill();      // kill -9
    int Terminate();  // SIGTERM, then the exit status once it has stopped.
    // SIGTERM; false (and the server is killed) when it has not stopped
    // within the time, else true with its exit status in status.
    bool TerminateWithin(std::chrono::milliseconds within, int& status);

private:
    pid_t pid = -1;
    std::string stderrPath;
};

// The whole of a file, or the empty text.
std::string ReadFile(const std::string& path);

}  // namespace blockfall::server::test
