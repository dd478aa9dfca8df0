// A fork server for the pool's tests: serves as blockfall-verify --serve
// does, but each forked child becomes the fake verifier script given first,
// with the arguments a spawned verifier gets. What runs the run is the
// script; what starts, limits, feeds and ends it is the fork server's own.
//   fake-verify-server SCRIPT --serve [--cpu-seconds S] [--memory BYTES] [--data DIR]
#include "VerificationZygote.h"

#include <unistd.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    using blockfall::server::VerificationZygote;
    if (argc < 3 || std::string(argv[2]) != "--serve") return 2;
    const std::string script = argv[1];
    VerificationZygote::Limits limits;
    std::string data;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--cpu-seconds") limits.cpuSeconds = static_cast<unsigned>(std::stoul(value));
        else if (option == "--memory") limits.memoryBytes = std::stoull(value);
        else if (option == "--data") data = value;
        else return 2;
    }
    return VerificationZygote::Serve(0, limits, [&](const VerificationZygote::Request& request) {
        const std::string level = std::to_string(request.level);
        std::vector<const char*> arguments = {"/bin/sh",     script.c_str(), "--level",
                                              level.c_str(), "--time",       request.timeText.c_str()};
        if (!data.empty()) {
            arguments.push_back("--data");
            arguments.push_back(data.c_str());
        }
        arguments.push_back(nullptr);
        ::execv("/bin/sh", const_cast<char* const*>(arguments.data()));
        return 127;
    });
}
