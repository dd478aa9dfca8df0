// blockfall-verify: proves a run read from stdin (see levels/RunVerifier.h).
// Prints one line and exits 0 "verified", 1 "refused: CODE[: detail]" or
// 2 "error: ...". With --serve it is the pool's fork server instead (see
// VerificationZygote.h): each run is played in a child forked from it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "VerificationZygote.h"
#include "engine/core/Application.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "levels/RulesVersion.h"
#include "levels/RunVerifier.h"

namespace {

const char* const USAGE =
    "usage: blockfall-verify --level N --time TEXT [--data DIR] [--assets DIR] [--max-seconds S] < RUN\n"
    "       blockfall-verify --serve [--cpu-seconds S] [--memory BYTES] [--data DIR] [--assets DIR]\n"
    "       blockfall-verify --version\n";

// Returns the exit code so that main can leave with `return Error(...)`. The reason goes to stdout
// and the usage to stderr, which keeps the result on stdout to one line.
int Error(const std::string& message) {
    std::printf("error: %s\n", message.c_str());
    std::fputs(USAGE, stderr);
    return 2;
}

// Reads the run from stdin, plays it and prints the one verdict line.
int Play(RunVerifier::Request request) {
    // One byte past the limit tells a run that is too long from one that fits.
    std::string run;
    char buffer[65536];
    // Reserved, not touched: the run grows into it without copies.
    run.reserve(RunVerifier::MAX_RUN_BYTES + sizeof buffer);
    while (run.size() <= RunVerifier::MAX_RUN_BYTES) {
        std::cin.read(buffer, sizeof buffer);
        if (std::cin.gcount() <= 0) break;
        run.append(buffer, static_cast<size_t>(std::cin.gcount()));
    }
    if (run.size() > RunVerifier::MAX_RUN_BYTES) {
        std::puts("refused: bad-run: longer than 4 MiB");
        std::fflush(stdout);
        return 1;
    }
    request.run = std::move(run);
    const RunVerifier::Verdict verdict = RunVerifier::Verify(std::move(request));
    std::printf("%s\n", verdict.Line().c_str());
    std::fflush(stdout);
    return verdict.verified ? 0 : verdict.internalError ? 2 : 1;
}

// The first run in a process pays for what every run needs once: lazy
// symbol binding, the libraries' and the C++ runtime's first-use setup, a
// grown heap. Played here, in the fork server, its forked runs start past
// that (about a tenth of a 1 s run's cost). A run leaves no thread behind
// and nothing a later run plays by (the forked and spawned runs' lines are
// compared in the tests). Its verdict is dropped; without the shipped
// solution nothing is played.
void WarmUp(const RunVerifier::Request& base) {
    constexpr int LEVEL = 1;
    RunVerifier::Request request = base;
    request.level = LEVEL;
    request.time = "0";
    if (!engine::ReadTextFile(request.dataDir + "/replays/" + std::to_string(LEVEL) + ".replay", request.run)) return;
    const size_t hash = request.run.find("\nscene-hash ");
    if (hash == std::string::npos) return;
    request.run.insert(request.run.find('\n', hash + 1) + 1, "rules " + std::to_string(OLDEST_RULES_VERSION) + "\n");
    RunVerifier::Verify(std::move(request));
}

template <typename Number>
bool ReadWhole(const std::string& text, Number& number) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), number);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::KeepLines(0);  // nothing reads the log back
    RunVerifier::Request request;
    request.dataDir = BLOCKFALL_DATA_DIR;
    request.assetDir = BLOCKFALL_ASSETS_DIR;
    bool haveLevel = false, haveTime = false, serve = false;
    blockfall::server::VerificationZygote::Limits limits;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("blockfall-verify %s (rules %d)\n", engine::BuildVersion(), RULES_VERSION);
            return 0;
        }
        if (a == "--serve") {
            serve = true;
            continue;
        }
        if (i + 1 >= argc) return Error(a + " needs a value");
        const std::string v = argv[++i];
        if (a == "--level") {
            auto r = std::from_chars(v.data(), v.data() + v.size(), request.level);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return Error("--level needs a whole number");
            haveLevel = true;
        } else if (a == "--time") {
            request.time = v;
            haveTime = true;
        } else if (a == "--cpu-seconds") {
            if (!ReadWhole(v, limits.cpuSeconds) || limits.cpuSeconds == 0)
                return Error("--cpu-seconds needs a whole number above 0");
        } else if (a == "--memory") {
            if (!ReadWhole(v, limits.memoryBytes)) return Error("--memory needs a whole number of bytes");
        } else if (a == "--data") {
            request.dataDir = v;
        } else if (a == "--assets") {
            request.assetDir = v;
        } else if (a == "--max-seconds") {
            auto r = std::from_chars(v.data(), v.data() + v.size(), request.maxSeconds);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(request.maxSeconds) ||
                request.maxSeconds <= 0)
                return Error("--max-seconds needs a number of seconds above 0");
        } else {
            return Error("unknown option " + a);
        }
    }
    if (serve) {
        // The control socket is stdin; nothing here prints, and each
        // child gets its own stdout from the pool.
        WarmUp(request);
        const RunVerifier::Request base = request;
        return blockfall::server::VerificationZygote::Serve(0, limits,
                                                            [&base](const blockfall::server::VerificationZygote::Request& asked) {
                                                                RunVerifier::Request request = base;
                                                                request.level = asked.level;
                                                                request.time = asked.timeText;
                                                                return Play(std::move(request));
                                                            });
    }
    if (!haveLevel || !haveTime) return Error("--level and --time are needed");
    return Play(std::move(request));
}
