#pragma once

#include <string_view>

namespace blockfall::server {

// Log lines, one write(2) each so lines from many threads never interleave
// and no lock is held. A line never holds the secret, a digest or a name.
class ServerLog {
public:
    // fd is where lines go (2: stderr); a negative fd drops them.
    explicit ServerLog(int fd = 2) : fd(fd) {}

    // The one line of a request: method, path, status, milliseconds taken,
    // then why it was refused, if it was.
    void Request(std::string_view method, std::string_view path, int status, double milliseconds,
        std::string_view note) const;

    void Message(std::string_view text) const;

private:
    void Write(std::string_view text) const;

    int fd;
};

} // namespace blockfall::server
