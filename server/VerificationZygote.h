#pragma once

#include <functional>
#include <string>

namespace blockfall::server {

// The verifier's fork server: started once by the pool with its control
// socket (a SOCK_SEQPACKET end) as standard input, it forks one child per
// run from a process that has already loaded the program, so a run costs
// its replay and not a process start. Each request is one message, the
// text "LEVEL\nTIME", carrying three descriptors: the child's standard
// input and output, and a status socket on which this server writes
// "exit STATUS\n" (the raw wait status) or "error WHY\n" once the child is
// gone, then closes it. The pool closing its end of the status socket kills
// the child. The child runs in its own process group with the limits below,
// a nice value of 10, stderr on /dev/null and no other descriptor; it dies
// with this server, and this server ends when the control socket closes.
// Nothing here may start a thread: fork copies only the calling one.
class VerificationZygote {
public:
    struct Limits {
        unsigned cpuSeconds = 30;            // Soft limit; the hard one is a second more.
        unsigned long long memoryBytes = 0;  // Address space; 0 for none.
    };
    struct Request {
        int level = 0;
        std::string timeText;
    };
    // Runs in the child with its run on stdin; returns its exit status.
    using Play = std::function<int(const Request&)>;

    // Serves control until it closes; returns the process's exit status.
    static int Serve(int control, const Limits& limits, const Play& play);
};

}  // namespace blockfall::server
