/*
 * Runs a server program as a child process, with its secret, database and log in a temporary
 * folder of its own. Start writes the secret before forking, as the child gets only the path, and
 * then polls the log until it names the port. The process id is shared state: it is above zero
 * only while there is a child to stop and reap. The destructor stops the child before it removes
 * the folder.
 */
#include "BestTimeServer.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

BestTimeServer::BestTimeServer(const std::string& secretText) : secret(secretText) {
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "blockfall-records-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    directory = pattern;
}

BestTimeServer::~BestTimeServer() {
    Stop();
    std::error_code ignored;
    // The overload with an error code does not throw on a file error, which matters in a
    // destructor.
    std::filesystem::remove_all(directory, ignored);
}

bool BestTimeServer::Start() {
    const std::string secretPath = directory + "/secret";
    const std::string database = directory + "/besttimes.sqlite";
    const std::string logPath = directory + "/server.log";
    {
        std::ofstream out(secretPath);
        out << secret << "\n";
    }
    pid = fork();
    if (pid == 0) {
        // The log goes to a file so that a full pipe can never stall it.
        if (!std::freopen(logPath.c_str(), "w", stderr)) _exit(126);
        // Port 0 lets the system pick a free port, so servers running side by side do not collide.
        execl(BLOCKFALL_SERVER_BINARY, BLOCKFALL_SERVER_BINARY, "--port", "0", "--db", database.c_str(), "--secret-file",
              secretPath.c_str(), "--threads", "1", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    if (pid < 0) return false;
    const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::ifstream in(logPath);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch match;
        if (std::regex_search(text, match, listening)) {
            port = std::stoi(match[1]);
            return true;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // waitpid has already reaped the child, so Stop must not signal that number again.
            pid = -1;
            std::fprintf(stderr, "blockfall-server exited: %s\n", text.c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void BestTimeServer::Stop() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}
