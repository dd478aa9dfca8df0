#pragma once
// The real game binary run from a test: its exit status and everything it
// printed (stdout and stderr together).
#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

struct RunResult {
    int status = -1;  // -1: could not start, or did not exit normally
    std::string out;
};

// With a time limit, a run that hangs is stopped (status 124) instead of
// holding the test.
inline RunResult RunBlockfall(const std::string& args, int timeLimitSeconds = 0) {
    RunResult r;
    std::string cmd = (timeLimitSeconds > 0 ? "timeout " + std::to_string(timeLimitSeconds) + " " : std::string()) +
                      std::string(BLOCKFALL_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}
