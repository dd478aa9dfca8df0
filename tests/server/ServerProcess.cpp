/*
 * Starts a server as a child process and ends it again for the tests. The constructor writes the
 * secret file, builds the command line and forks; the child redirects its standard error, may
 * lower its file limit and becomes the server, while the parent keeps its pid. WaitForPort then
 * polls the log until the server names its port. Whichever method reaps the child sets pid to -1,
 * which tells the destructor that nothing is left to kill.
 */
#include "ServerProcess.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

namespace blockfall::server::test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ServerProcess::ServerProcess(const TempDirectory& directory, const Settings& settings) {
    const std::string secretPath = directory.File("secret");
    std::ofstream(secretPath) << settings.secret << "\n";
    stderrPath = directory.File("server.stderr");
    std::vector<std::string> arguments = {
        BLOCKFALL_SERVER_BINARY, "--port", "0",         "--db", settings.database, "--secret-file", secretPath,
        "--max-level",           "1000",   "--threads", "2"};
    arguments.insert(arguments.end(), settings.arguments.begin(), settings.arguments.end());
    std::vector<char*> argv;
    // argv points into these strings, so arguments must be complete by now: a later insert could
    // move them and leave the pointers dangling. execv needs the closing null.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        // _exit skips the exit handlers and stdio buffers copied from the parent. The codes 126,
        // 125 and 127 tell which step failed.
        if (!std::freopen(stderrPath.c_str(), "w", stderr)) _exit(126);
        if (settings.openFileLimit != 0) {
            const rlimit limit{settings.openFileLimit, settings.openFileLimit};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
        }
        execv(BLOCKFALL_SERVER_BINARY, argv.data());
        _exit(127);
    }
}

ServerProcess::~ServerProcess() {
    if (pid > 0) Kill();
}

int ServerProcess::WaitForPort(const std::string& logPath) const {
    const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
        const std::string text = ReadFile(logPath);
        std::smatch match;
        if (std::regex_search(text, match, listening)) return std::stoi(match[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

void ServerProcess::Signal(int signal) const { kill(pid, signal); }

void ServerProcess::Kill() {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

int ServerProcess::Terminate() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
}

bool ServerProcess::TerminateWithin(std::chrono::milliseconds within, int& status) {
    kill(pid, SIGTERM);
    return ExitWithin(within, status);
}

bool ServerProcess::ExitWithin(std::chrono::milliseconds within, int& status) {
    const auto giveUp = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < giveUp) {
        // With WNOHANG, waitpid returns 0 while the child still runs; a return of pid means it was
        // reaped and status is filled in.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
    return false;
}

}  // namespace blockfall::server::test
