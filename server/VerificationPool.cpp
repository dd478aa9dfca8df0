#include "VerificationPool.h"

#include "common/Compression.h"
#include "common/RunField.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

extern char** environ;

namespace blockfall::server {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves a huge range of addresses, so a child built with it could not start
// under an address-space limit; Verify skips that limit when this is true.
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

// The verifier prints one short line; more than this is garbage.
constexpr std::size_t MAX_OUTPUT_BYTES = 4096;
// The nice value of every child.
constexpr int CHILD_NICENESS = 10;
// How often a waiting worker looks whether the server is stopping.
constexpr int POLL_SLICE_MS = 100;

constexpr const char* REFUSAL_CODES[] = {"bad-run",        "wrong-level", "level-changed", "rules-changed", "other-build",
                                         "impossible-run", "wrong-path",  "not-completed", "wrong-time"};

// The child sees only these of the server's variables: the secret may be in
// the environment, and the verifier needs none of it.
constexpr const char* PASSED_VARIABLES[] = {"PATH",
                                            "LANG",
                                            "LC_ALL",
                                            "TZ",
                                            "ASAN_OPTIONS",
                                            "UBSAN_OPTIONS",
                                            "LSAN_OPTIONS",
                                            "ALSOFT_DRIVERS",
                                            "SDL_VIDEODRIVER",
                                            "SDL_AUDIODRIVER"};

// Both ends close-on-exec: the child gets only the ends dup'ed onto its
// standard input and output.
struct Pipe {
    // -1 means not open. Resetting it after a close matters: the number may soon belong to a file
    // another thread opened, and a second close would hit that one.
    int read = -1;
    int write = -1;

    bool Open() {
        int fds[2];
        // The flag is set in the same call that makes the pipe. Other workers may be starting
        // children at that moment, and an inherited write end would keep this pipe from reaching
        // its end.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

VerificationPool::Verdict Failed(std::string why) { return {VerificationPool::Outcome::Failed, std::move(why), ""}; }
VerificationPool::Verdict Busy(std::string why) { return {VerificationPool::Outcome::Busy, std::move(why), ""}; }

VerificationPool::Verdict Judged(int code, const std::string& line);

// The verdict of a child that ended with status and printed output.
VerificationPool::Verdict Judge(int status, const std::string& output) {
    // Out of CPU time is the time-out come first: the replay did not end in time.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return Busy("out of CPU time");
    if (WIFSIGNALED(status)) return Failed("killed by signal " + std::to_string(WTERMSIG(status)));
    if (!WIFEXITED(status)) return Failed("ended oddly");
    const int code = WEXITSTATUS(status);
    const std::string line = output.substr(0, output.find('\n'));
    VerificationPool::Verdict verdict = Judged(code, line);
    verdict.line = line;
    return verdict;
}

VerificationPool::Verdict Judged(int code, const std::string& line) {
    if (code == 0 && line == "verified") return {VerificationPool::Outcome::Verified, "", ""};
    constexpr std::string_view REFUSED = "refused: ";
    if (code == 1 && line.rfind(REFUSED, 0) == 0) {
        std::string refusal = line.substr(REFUSED.size());
        refusal = refusal.substr(0, refusal.find(':'));
        if (VerificationPool::IsRefusalCode(refusal)) return {VerificationPool::Outcome::Refused, refusal, ""};
    }
    if (code == 2 && line.rfind("error", 0) == 0) return Failed("verifier error, exit 2");
    return Failed("unreadable reply, exit " + std::to_string(code));
}

// The environment of a child or of the fork server: the passed variables only.
std::vector<std::string> ChildVariables() {
    std::vector<std::string> variables;
    for (const char* name : PASSED_VARIABLES) {
        if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
    }
    return variables;
}

// Starts program with arguments, input as its stdin, output (or /dev/null
// when -1) as its stdout, stderr on /dev/null, nothing else open, its own
// process group, no signal blocked and SIGPIPE at its default: the server's
// own settings are not the child's. 0 or the errno of the failure.
int SpawnChild(const std::vector<std::string>& arguments, int input, int output, pid_t& child) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const std::vector<std::string> variables = ChildVariables();
    std::vector<const char*> environment;
    for (const std::string& variable : variables) environment.push_back(variable.c_str());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, const_cast<char* const*>(argv.data()),
                                    const_cast<char* const*>(environment.data()));
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

// Sends one request with its three descriptors; false when the server is gone.
bool SendRequest(int control, const std::string& text, int input, int output, int status) {
    iovec io{const_cast<char*>(text.data()), text.size()};
    alignas(cmsghdr) char space[CMSG_SPACE(3 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(3 * sizeof(int));
    const int fds[3] = {input, output, status};
    std::memcpy(CMSG_DATA(header), fds, sizeof fds);
    for (;;) {
        if (::sendmsg(control, &message, MSG_NOSIGNAL) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

bool VerificationPool::IsRefusalCode(const std::string& code) {
    for (const char* known : REFUSAL_CODES) {
        if (code == known) return true;
    }
    return false;
}

VerificationPool::VerificationPool(Options options, const ServerLog& log) : options(std::move(options)), log(log) {
    // At least one worker, or queued jobs would wait forever. The this-> is needed because the
    // parameter of the same name has been moved from. The count is set before the first thread
    // starts.
    workerCount = this->options.workers == 0 ? 1 : this->options.workers;
    for (std::size_t i = 0; i < workerCount; ++i) threads.emplace_back([this] { Work(); });
}

VerificationPool::~VerificationPool() { Stop(); }

bool VerificationPool::Queue(int level, std::string timeText, std::shared_ptr<const std::string> run, Done done) {
    {
        std::lock_guard lock(mutex);
        // A free worker takes its run at once: only runs beyond those wait.
        if (stopping || waiting.size() >= options.maxQueued + (workerCount - busyWorkers)) return false;
        waiting.push_back(Job{level, std::move(timeText), std::move(run), std::move(done)});
    }
    queued.notify_one();
    return true;
}

void VerificationPool::Stop() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex);
        if (stopping && threads.empty()) return;
        stopping = true;
        dropped.swap(waiting);
    }
    queued.notify_all();
    for (Job& job : dropped) job.done(Busy("server stopping"));
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    EndForkServer();
}

std::optional<std::string> VerificationPool::StartForkServer() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return std::string("socketpair: ") + std::strerror(errno);
    std::vector<std::string> arguments = {options.program, "--serve", "--cpu-seconds",
                                          std::to_string((options.timeout.count() + 999) / 1000)};
    if (options.memoryBytes != 0 && !UNDER_ADDRESS_SANITIZER) {
        arguments.push_back("--memory");
        arguments.push_back(std::to_string(options.memoryBytes));
    }
    if (!options.dataDirectory.empty()) {
        arguments.push_back("--data");
        arguments.push_back(options.dataDirectory);
    }
    pid_t server = -1;
    const int spawned = SpawnChild(arguments, ends[1], -1, server);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return std::string("cannot start the verifier: ") + std::strerror(spawned);
    }
    forkServerPid = server;
    forkControl = ends[0];
    return std::nullopt;
}

void VerificationPool::EndForkServer() {
    std::lock_guard lock(forkMutex);
    if (forkControl >= 0) ::close(forkControl);
    forkControl = -1;
    // Its control closed, it kills what it still runs and ends.
    if (forkServerPid > 0) {
        while (::waitpid(forkServerPid, nullptr, 0) < 0 && errno == EINTR) {}
    }
    forkServerPid = -1;
}

std::optional<std::string> VerificationPool::Fork(const Job& job, int input, int output, int status) {
    const std::string request = std::to_string(job.level) + "\n" + job.timeText;
    std::lock_guard lock(forkMutex);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (forkControl < 0) {
            if (auto failure = StartForkServer()) return failure;
            log.Message("verify: fork server started, pid " + std::to_string(forkServerPid));
        }
        if (SendRequest(forkControl, request, input, output, status)) return std::nullopt;
        // Gone: started again once, for this run and the ones after it.
        const std::string why = std::strerror(errno);
        ::close(forkControl);
        forkControl = -1;
        ::kill(forkServerPid, SIGKILL);
        while (::waitpid(forkServerPid, nullptr, 0) < 0 && errno == EINTR) {}
        forkServerPid = -1;
        log.Message("verify: fork server gone (" + why + ")");
    }
    return std::string("cannot start the verifier: its fork server ends at once");
}

// Takes the mutex itself, so it must not be called with the mutex held.
bool VerificationPool::Stopping() {
    std::lock_guard lock(mutex);
    return stopping;
}

void VerificationPool::Work() {
    // A child that exits before it read its whole run makes our write fail
    // with EPIPE; the signal itself must not end the server.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            queued.wait(lock, [&] { return stopping || !waiting.empty(); });
            if (stopping) return;
            job = std::move(waiting.front());
            waiting.pop_front();
            ++busyWorkers;
        }
        const auto started = std::chrono::steady_clock::now();
        Verdict verdict = Verify(job);
        const long long milliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        const char* result = verdict.outcome == Outcome::Verified  ? "verified"
                             : verdict.outcome == Outcome::Refused ? "refused"
                             : verdict.outcome == Outcome::Busy    ? "not checked"
                                                                   : "failed";
        log.Message("verify level " + std::to_string(job.level) + ": " + result +
                    (verdict.code.empty() ? "" : " (" + verdict.code + ")") + ", " + std::to_string(milliseconds) + " ms");
        job.done(std::move(verdict));
        std::lock_guard lock(mutex);
        --busyWorkers;
    }
}

VerificationPool::Verdict VerificationPool::Verify(const Job& job) {
    Pipe input;
    Pipe output;
    if (!input.Open() || !output.Open()) return Failed(std::string("pipe: ") + std::strerror(errno));

    // Forked: the status socket tells the child's end; closing it kills the child.
    int status[2] = {-1, -1};
    pid_t child = -1;
    if (options.forkServer) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, status) != 0)
            return Failed(std::string("socketpair: ") + std::strerror(errno));
        const std::optional<std::string> refused = Fork(job, input.read, output.write, status[1]);
        ::close(status[1]);
        if (refused) {
            ::close(status[0]);
            return Failed(*refused);
        }
    } else {
        const std::string level = std::to_string(job.level);
        std::vector<std::string> arguments = {options.program, "--level", level, "--time", job.timeText};
        if (!options.dataDirectory.empty()) {
            arguments.push_back("--data");
            arguments.push_back(options.dataDirectory);
        }
        const int spawned = SpawnChild(arguments, input.read, output.write, child);
        if (spawned != 0) return Failed(std::string("cannot start the verifier: ") + std::strerror(spawned));
        // The limits are set before the child is given its run: until then
        // it can do no more than start up and wait on its input. The fork
        // server's children set their own before they read.
        const auto seconds = static_cast<rlim_t>((options.timeout.count() + 999) / 1000);
        const rlimit cpu{seconds, seconds + 1};
        prlimit(child, RLIMIT_CPU, &cpu, nullptr);
        if (options.memoryBytes != 0 && !UNDER_ADDRESS_SANITIZER) {
            const rlimit memory{options.memoryBytes, options.memoryBytes};
            prlimit(child, RLIMIT_AS, &memory, nullptr);
        }
        // Replays yield the CPU to the network threads, so a queue full of
        // them slows finds as little as can be.
        setpriority(PRIO_PROCESS, static_cast<id_t>(child), CHILD_NICENESS);
    }
    input.CloseRead();
    output.CloseWrite();
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);

    fcntl(input.write, F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    common::ZlibInflater run(job.run ? std::string_view(*job.run) : std::string_view(), common::RunField::MAX_TEXT_BYTES);
    std::string_view unsent = run.Next();
    std::string printed;
    std::optional<std::string> failure;
    bool busy = false;  // the failure is the machine's or the server's state, not the verifier's fault
    if (unsent.empty()) input.CloseWrite();
    if (unsent.empty() && !run.Whole()) failure = "the run does not inflate";
    while (!failure && output.read >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            failure = "timed out after " + std::to_string(options.timeout.count()) + " ms";
            busy = true;
            break;
        }
        if (Stopping()) {
            failure = "server stopping";
            busy = true;
            break;
        }
        pollfd waits[2] = {{output.read, POLLIN, 0}, {input.write, POLLOUT, 0}};
        const int count =
            ::poll(waits, input.write >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left.count(), POLL_SLICE_MS)));
        if (count < 0 && errno != EINTR) {
            failure = std::string("poll: ") + std::strerror(errno);
            break;
        }
        if (input.write >= 0 && (waits[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t sent = ::write(input.write, unsent.data(), unsent.size());
            if (sent > 0) unsent.remove_prefix(static_cast<std::size_t>(sent));
            if (unsent.empty()) unsent = run.Next();
            if ((sent < 0 && errno != EAGAIN && errno != EINTR) || unsent.empty()) {
                // EPIPE: the child stopped reading; its reply still counts.
                input.CloseWrite();
                const timespec now{0, 0};
                sigtimedwait(&defaults, nullptr, &now);
            }
            // Runs are checked to inflate before they are queued; a verdict
            // on a run cut short would be about another run.
            if (unsent.empty() && sent >= 0 && !run.Whole()) {
                failure = "the run does not inflate";
                break;
            }
        }
        if (waits[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            char chunk[1024];
            const ssize_t got = ::read(output.read, chunk, sizeof chunk);
            if (got > 0) {
                printed.append(chunk, static_cast<std::size_t>(got));
                if (printed.size() > MAX_OUTPUT_BYTES) {
                    failure = "too much output";
                    break;
                }
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                output.CloseRead();
            }
        }
    }
    input.CloseWrite();
    output.CloseRead();

    int waitStatus = 0;
    // A run cut off by its deadline or a stopping server may be good: busy.
    auto cutOff = [&] {
        if (std::chrono::steady_clock::now() >= deadline) {
            failure = "timed out after " + std::to_string(options.timeout.count()) + " ms";
        } else if (Stopping()) {
            failure = "server stopping";
        } else {
            return false;
        }
        busy = true;
        return true;
    };
    if (options.forkServer) {
        std::string told;
        while (!failure) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (!cutOff()) {
                pollfd wait{status[0], POLLIN, 0};
                if (::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), POLL_SLICE_MS))) <= 0) continue;
                char chunk[256];
                const ssize_t got = ::read(status[0], chunk, sizeof chunk);
                if (got < 0 && errno == EINTR) continue;
                if (got > 0) told.append(chunk, static_cast<std::size_t>(got));
                if (told.find('\n') != std::string::npos || got <= 0 || told.size() > sizeof chunk) break;
            }
        }
        // Closed before the child is reaped, the fork server kills it.
        ::close(status[0]);
        if (!failure) {
            constexpr std::string_view EXIT = "exit ";
            const std::string line = told.substr(0, told.find('\n'));
            if (line.rfind(EXIT, 0) == 0) {
                const auto parsed = std::from_chars(line.data() + EXIT.size(), line.data() + line.size(), waitStatus);
                if (parsed.ec != std::errc() || parsed.ptr != line.data() + line.size()) failure = "unreadable fork server reply";
            } else if (line.rfind("error ", 0) == 0) {
                failure = "cannot start the verifier: " + line.substr(6);
            } else {
                failure = "the verifier's fork server ended";
            }
        }
        if (failure) return busy ? Busy(*failure) : Failed(*failure);
        return Judge(waitStatus, printed);
    }

    // Once stdout is closed the child is exiting, or should be by the
    // deadline; either way it is reaped here, never left behind.
    for (;;) {
        if (failure) ::kill(-child, SIGKILL);
        const pid_t done = ::waitpid(child, &waitStatus, failure ? 0 : WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return Failed(std::string("waitpid: ") + std::strerror(errno));
        if (done == 0 && !cutOff()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (failure) return busy ? Busy(*failure) : Failed(*failure);
    return Judge(waitStatus, printed);
}

}  // namespace blockfall::server
