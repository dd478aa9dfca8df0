#pragma once

#include "ServerLog.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace blockfall::server {

// Replays submitted runs with the verifier executable, one child process per
// run, so a hostile run can at most bring down its own child. A fixed number
// of worker threads each wait for one child at a time; runs past a bounded
// queue are refused at once, never left waiting, and the network threads
// only ever queue. A child gets a fixed argument list (the verifier, the
// level number, the checked time text, the data folder), the run on its
// standard input, a few environment variables (never the secret), and its
// CPU-time and address-space limits from here right after it starts, before
// it is given its run. Runs wait and travel compressed: the text is
// inflated a piece at a time into the child's input, never held whole.
// By default the children are forked by one fork server (the verifier run
// with --serve, see VerificationZygote.h) that the pool starts once, and
// again should it end: a run then costs its replay and not a process
// start. The fork server gets a spawned child's environment, each forked
// child its limits (set by itself before it reads its run), pipes and
// process group; forkServer off spawns each child from here instead.
class VerificationPool {
public:
    struct Options {
        std::string program;        // The verifier executable.
        std::string dataDirectory;  // Passed as --data when not empty.
        unsigned workers = 1;
        std::size_t maxQueued = 64;  // Runs that may wait for a worker (0: only idle workers take runs).
        // Wall-clock seconds a child may take before it is killed; also its
        // CPU-time limit.
        std::chrono::milliseconds timeout{30'000};
        // Address-space limit of a child in bytes; 0 for none. Ignored when
        // this server is built with AddressSanitizer, whose shadow memory
        // needs terabytes of address space.
        std::size_t memoryBytes = std::size_t{1} << 30;
        bool forkServer = true;  // Off: one verifier process started per run.
    };

    enum class Outcome {
        Verified,  // The run completes the level in exactly the claimed time.
        Refused,   // It does not; code says why.
        Failed,    // The verifier could not tell (crash, garbage, cannot start).
        // Not told in time: the replay timed out (a busy machine, a heavy
        // run) or the server is stopping. Worth sending again later.
        Busy,
    };

    struct Verdict {
        Outcome outcome = Outcome::Failed;
        std::string code;  // Refused: the verifier's code ("wrong-time"); Failed, Busy: what went wrong.
        std::string line;  // The verifier's line as printed, when it printed one.
    };

    using Done = std::function<void(Verdict)>;

    // The codes a refusal may carry; any other text is a verifier failure.
    static bool IsRefusalCode(const std::string& code);

    VerificationPool(Options options, const ServerLog& log);
    ~VerificationPool();
    VerificationPool(const VerificationPool&) = delete;
    VerificationPool& operator=(const VerificationPool&) = delete;

    // False, and done is never called, when the queue is full or stopped.
    // Otherwise done is called once, on a worker thread. timeText must be a
    // checked time text (it becomes one argument of the child); run is the
    // run text compressed with zlib, as RunField carries it.
    bool Queue(int level, std::string timeText, std::shared_ptr<const std::string> run, Done done);

    // Kills the children under way, answers them and the waiting runs Busy,
    // and ends the workers.
    void Stop();

    const Options& Settings() const { return options; }

private:
    struct Job {
        int level;
        std::string timeText;
        std::shared_ptr<const std::string> run;
        Done done;
    };

    void Work();
    Verdict Verify(const Job& job);
    // The run's child, its input and output pipes given; replies on status.
    std::optional<std::string> Fork(const Job& job, int input, int output, int status);
    std::optional<std::string> StartForkServer();
    void EndForkServer();
    bool Stopping();

    Options options;
    const ServerLog& log;
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<Job> waiting;
    std::size_t workerCount = 0;
    std::size_t busyWorkers = 0;  // Replaying a run.
    bool stopping = false;
    std::vector<std::thread> threads;
    std::mutex forkMutex;  // Guards the fork server's two fields.
    pid_t forkServerPid = -1;
    int forkControl = -1;  // Our end of its control socket.
};

}  // namespace blockfall::server
