#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace blockfall::server {

// Log lines. A call only formats its line into a memory buffer; one thread
// of the log's own writes the buffer out (every few milliseconds, or at
// once for a message), so a slow disk never holds up a request. A line
// never holds the secret, a digest, a name or a database address.
class ServerLog {
public:
    // Lines go to fd (2: stderr), which stays open after the log; a
    // negative fd drops them (logging off).
    explicit ServerLog(int fd = 2);

    // Lines go to the file at path, appended. When a write would take the
    // file past half of maxBytes it is renamed to path.1 (replacing the one
    // before) and a new file is started, so the two together stay within
    // maxBytes. Throws std::runtime_error when the file cannot be opened.
    ServerLog(const std::string& path, std::uint64_t maxBytes);

    // Writes out what is buffered.
    ~ServerLog();
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // The one line of a request: client address, method, path, status,
    // milliseconds taken, then why it was refused, if it was.
    void Request(std::string_view client, std::string_view method, std::string_view path, int status, double milliseconds,
                 std::string_view note) const;

    void Message(std::string_view text) const;

    // Returns once every line logged before the call is written.
    void Flush() const;

    // A log file is closed and opened again at its path, where a new file
    // starts if it was moved away (logrotate, then SIGHUP); lines logged
    // from now on go there. A log to a descriptor stays as it is.
    void Reopen() const;

private:
    class Writer;
    std::unique_ptr<Writer> writer;  // Null when logging is off.
};

}  // namespace blockfall::server
