/*
 * Turns requests from a control socket into forked children, all from one poll loop. Serve handles
 * what woke it in a fixed order: hung-up status sockets, then a request, then dead children.
 * Receive unpacks a message with its descriptors, BecomeChild prepares the forked process and runs
 * the callback, and Tell sends the one-line answers. They meet in the running map, where an entry
 * appears at the fork, loses its socket on a hang-up and goes when the child is reaped.
 */
#include "VerificationZygote.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <vector>

namespace blockfall::server {

namespace {

// The nice value of every child.
constexpr int CHILD_NICENESS = 10;
// A request's text: a level number and a checked time text.
constexpr std::size_t MAX_REQUEST_BYTES = 256;

struct Received {
    bool closed = false;  // the pool is gone
    bool valid = false;
    VerificationZygote::Request request;
    int fds[3] = {-1, -1, -1};  // stdin, stdout, status
};

// On a malformed request the descriptors that did arrive stay in the result, so Serve can answer
// on the status socket and must close them all.
Received Receive(int control) {
    Received got;
    char text[MAX_REQUEST_BYTES];
    alignas(cmsghdr) char space[CMSG_SPACE(3 * sizeof(int))];
    iovec io{text, sizeof text};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    const ssize_t size = ::recvmsg(control, &message, MSG_CMSG_CLOEXEC);
    if (size == 0 || (size < 0 && errno != EINTR && errno != EAGAIN)) {
        got.closed = true;
        return got;
    }
    // An interrupted or empty read is no hang-up: the result holds no descriptors, so Serve
    // answers nobody and polls again.
    if (size < 0) return got;
    int count = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t n = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        const int* fds = reinterpret_cast<const int*>(CMSG_DATA(header));
        // The padding in CMSG_SPACE can leave room for a fourth descriptor; extras are closed
        // here, or they would leak into this long-lived process.
        for (std::size_t i = 0; i < n; ++i) {
            if (count < 3) got.fds[count++] = fds[i];
            else ::close(fds[i]);
        }
    }
    const std::string_view body(text, static_cast<std::size_t>(size));
    const std::size_t newline = body.find('\n');
    if (count != 3 || newline == std::string_view::npos || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) return got;
    const auto parsed = std::from_chars(body.data(), body.data() + newline, got.request.level);
    // The number must fill the whole first line: "7\n12.5" gives level 7 and time text "12.5",
    // while "7x\n12.5" is refused.
    if (parsed.ec != std::errc() || parsed.ptr != body.data() + newline) return got;
    got.request.timeText = std::string(body.substr(newline + 1));
    got.valid = true;
    return got;
}

// Never blocks, since a full socket would otherwise stall the loop for every other run.
void Tell(int fd, const std::string& line) {
    // A status socket the pool already closed refuses it; nothing to do then.
    [[maybe_unused]] const ssize_t sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

[[noreturn]] void BecomeChild(const Received& got, const VerificationZygote::Limits& limits, pid_t server,
                              const VerificationZygote::Play& play) {
    // A run never outlives its server: the pool sees the server end and
    // answers every run it held.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl call; a changed parent here
    // means it died before.
    if (::getppid() != server) _exit(127);
    setpgid(0, 0);
    if (::dup2(got.fds[0], 0) < 0 || ::dup2(got.fds[1], 1) < 0) _exit(127);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, 2) < 0) _exit(127);
    ::close_range(3, ~0U, 0);
    // Ignored signals and the blocked mask are inherited through fork, so what Serve set for
    // itself is undone before the run is played.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGCHLD, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit cpu{limits.cpuSeconds, limits.cpuSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    if (limits.memoryBytes != 0) {
        const rlimit memory{limits.memoryBytes, limits.memoryBytes};
        setrlimit(RLIMIT_AS, &memory);
    }
    setpriority(PRIO_PROCESS, 0, CHILD_NICENESS);
    // _exit, not exit: the server's own objects are not this run's to tear down.
    _exit(play(got.request));
}

}  // namespace

int VerificationZygote::Serve(int control, const Limits& limits, const Play& play) {
    sigset_t children;
    sigemptyset(&children);
    sigaddset(&children, SIGCHLD);
    // SIGCHLD has to be blocked before the first fork, or it would be discarded by default instead
    // of reaching the signalfd.
    sigprocmask(SIG_BLOCK, &children, nullptr);
    const int reaped = ::signalfd(-1, &children, SFD_CLOEXEC | SFD_NONBLOCK);
    if (reaped < 0) return 2;
    signal(SIGPIPE, SIG_IGN);
    const pid_t self = ::getpid();
    std::map<pid_t, int> running;  // child -> its status socket, -1 once killed
    std::vector<pollfd> waits;
    std::vector<pid_t> owners;
    bool open = true;
    while (open || !running.empty()) {
        waits.clear();
        owners.clear();
        waits.push_back({reaped, POLLIN, 0});
        if (open) waits.push_back({control, POLLIN, 0});
        for (const auto& [pid, fd] : running) {
            if (fd < 0) continue;
            waits.push_back({fd, POLLIN, 0});
            owners.push_back(pid);
        }
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 2;
        }
        // Maps a poll slot to its child: with control open, waits[2] belongs to owners[0]; once it
        // is closed, waits[1] does.
        const std::size_t firstStatus = open ? 2 : 1;
        // Must come before reaping: for an erased pid, running[pid] would insert descriptor 0 and
        // close that.
        for (std::size_t i = firstStatus; i < waits.size(); ++i) {
            // The pool writes nothing there: readable means it hung up,
            // having given up on the run.
            if (!waits[i].revents) continue;
            const pid_t pid = owners[i - firstStatus];
            ::kill(-pid, SIGKILL);
            ::close(running[pid]);
            // The entry stays until waitpid collects the child, which keeps the loop alive for it.
            running[pid] = -1;
        }
        if (open && waits[1].revents) {
            Received got = Receive(control);
            if (got.closed) {
                open = false;
                for (auto& [pid, fd] : running) ::kill(-pid, SIGKILL);
            } else if (!got.valid) {
                if (got.fds[2] >= 0) Tell(got.fds[2], "error bad request\n");
            } else {
                const pid_t child = ::fork();
                if (child == 0) BecomeChild(got, limits, self, play);
                if (child < 0) {
                    Tell(got.fds[2], std::string("error fork: ") + std::strerror(errno) + "\n");
                } else {
                    // Set here as well: the pool may kill the group before
                    // the child got to it.
                    setpgid(child, child);
                    running[child] = got.fds[2];
                    // The map owns the status socket now, so the cleanup below must skip it.
                    got.fds[2] = -1;
                }
            }
            for (int fd : got.fds) {
                if (fd >= 0) ::close(fd);
            }
        }
        if (waits[0].revents) {
            signalfd_siginfo info;
            // Drained before reaping, so a child that dies later makes the descriptor readable
            // again. Several deaths can merge into one signal, hence the waitpid loop.
            while (::read(reaped, &info, sizeof info) > 0) {}
            int status = 0;
            for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;) {
                const auto found = running.find(pid);
                if (found == running.end()) continue;
                if (found->second >= 0) {
                    // The status is not decoded: exit code 1 is sent as "exit 256", a SIGKILL as
                    // "exit 9".
                    Tell(found->second, "exit " + std::to_string(status) + "\n");
                    ::close(found->second);
                }
                running.erase(found);
            }
        }
    }
    return 0;
}

}  // namespace blockfall::server
