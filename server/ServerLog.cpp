#include "ServerLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "common/NameText.h"

namespace blockfall::server {

namespace {

constexpr std::size_t MAX_FIELD = 200;
// Lines wait at most this long before they are written.
constexpr std::chrono::milliseconds WRITE_INTERVAL{50};
// Past this much unwritten text (a stalled disk) lines are dropped and
// counted rather than held without limit.
constexpr std::size_t MAX_BUFFERED = 8 * 1024 * 1024;
// Buffered text that wakes the writer before its interval is up.
constexpr std::size_t WAKE_AT = 64 * 1024;

void AppendByteEscape(std::string& line, unsigned char byte) {
    constexpr char HEX[] = "0123456789ABCDEF";
    line += "\\x";
    line.push_back(HEX[byte >> 4]);
    line.push_back(HEX[byte & 0xF]);
}

// Request lines come from the network: no control bytes reach the log (a
// forged line break would forge a line), and nothing overlong. Bytes that
// are not UTF-8, C1 controls and bidirectional controls (which would
// reorder the line on a terminal) are written as \xNN, and so is "\\" so
// an escape cannot be forged. Spaces become "?" in fields a space would split.
void AppendClean(std::string& line, std::string_view text, bool field, std::size_t maxBytes) {
    if (field && text.empty()) {
        line.push_back('-');
        return;
    }
    const std::string_view kept = text.substr(0, maxBytes);
    for (std::size_t at = 0; at < kept.size();) {
        const auto c = static_cast<unsigned char>(kept[at]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F || (field && c == ' ')) {
                line.push_back('?');
            } else if (c == '\\') {
                AppendByteEscape(line, c);
            } else {
                line.push_back(static_cast<char>(c));
            }
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = common::DecodeUtf8(kept, at, codePoint);
        if (length == 0 || codePoint <= 0x9F || common::IsBidiControl(codePoint)) {
            for (std::size_t i = 0; i < std::max<std::size_t>(length, 1); ++i)
                AppendByteEscape(line, static_cast<unsigned char>(kept[at + i]));
            at += std::max<std::size_t>(length, 1);
        } else {
            line.append(kept.substr(at, length));
            at += length;
        }
    }
    if (text.size() > maxBytes) line += "...";
}

void AppendTimestamp(std::string& line) {
    // The date and time of day are formatted once a second per thread.
    thread_local std::time_t formattedSecond = -1;
    thread_local char formatted[64];
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    if (seconds != formattedSecond) {
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        std::snprintf(formatted, sizeof formatted, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        formattedSecond = seconds;
    }
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03dZ ", static_cast<int>(milliseconds));
    line += formatted;
    line += fraction;
}

// Writes all of text to fd; false when the descriptor refuses.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

class ServerLog::Writer {
public:
    // fd is owned (closed, rotated) when path is not empty.
    Writer(int fd, std::string path, std::uint64_t maxBytes)
        : fd(fd), path(std::move(path)), partBytes(maxBytes / 2), written(SizeOf(fd)), thread([this] { Run(); }) {}

    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
        if (!path.empty() && fd >= 0) ::close(fd);
    }

    void Add(const std::string& line, bool urgent) {
        bool notify = urgent;
        {
            std::lock_guard lock(mutex);
            if (pending.size() + line.size() > MAX_BUFFERED) {
                ++dropped;
                return;
            }
            pending += line;
            notify = notify || pending.size() >= WAKE_AT;
            if (urgent) flushWanted = true;
        }
        if (notify) wake.notify_one();
    }

    // Done by the writer thread between two writes, so no line is cut
    // between the old file and the new one.
    void ReopenSoon() {
        if (path.empty()) return;
        {
            std::lock_guard lock(mutex);
            if (!reopenWanted) reopenAt = pending.size();
            reopenWanted = true;
        }
        wake.notify_one();
    }

    void Flush() {
        std::unique_lock lock(mutex);
        const std::uint64_t target = ++flushRequests;
        flushWanted = true;
        wake.notify_one();
        flushed.wait(lock, [&] { return flushesDone >= target; });
    }

private:
    void Run() {
        std::string out;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait_for(lock, WRITE_INTERVAL,
                          [&] { return stopping || flushWanted || reopenWanted || pending.size() >= WAKE_AT; });
            const std::uint64_t requests = flushRequests;
            flushWanted = false;
            const bool reopen = reopenWanted;
            const std::size_t oldFileEnd = reopenAt;
            reopenWanted = false;
            out.swap(pending);
            const std::size_t lost = dropped;
            dropped = 0;
            const bool last = stopping;
            lock.unlock();
            if (reopen) {
                // What was logged before the request ends the old file.
                if (oldFileEnd > 0) Write(std::string_view(out).substr(0, oldFileEnd));
                out.erase(0, oldFileEnd);
                Reopen(false);
            }
            if (lost > 0) {
                char note[96];
                std::snprintf(note, sizeof note, "log: %zu lines dropped (the log could not keep up)\n", lost);
                out += note;
            }
            if (!out.empty()) Write(out);
            out.clear();
            lock.lock();
            flushesDone = requests;
            flushed.notify_all();
            if (last && pending.empty()) return;
        }
    }

    // Writes whole lines, starting a new part whenever the next line would
    // overflow the current one.
    void Write(std::string_view text) {
        if (path.empty()) {
            WriteAll(fd, text);  // A full or closed log must not stop the server.
            return;
        }
        while (!text.empty()) {
            if (fd < 0 && !Reopen(false)) return;
            std::size_t take = 0;
            for (;;) {
                const std::size_t end = text.find('\n', take);
                const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
                if (written + next > partBytes) break;
                take = next;
                if (next == text.size()) break;
            }
            if (take == 0) {
                if (written == 0) {
                    // One line longer than a whole part: it cannot be kept.
                    const std::size_t end = text.find('\n');
                    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
                    continue;
                }
                if (!Reopen(true)) return;
                continue;
            }
            if (!WriteAll(fd, text.substr(0, take))) return;
            written += take;
            text.remove_prefix(take);
        }
    }

    // Opens path anew; when rotating, the full part becomes path.1 first.
    bool Reopen(bool rotate) {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (rotate) std::rename(path.c_str(), (path + ".1").c_str());
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (rotate ? O_TRUNC : 0), 0640);
        written = SizeOf(fd);
        return fd >= 0;
    }

    static std::uint64_t SizeOf(int fd) {
        struct stat status {};
        return fd >= 0 && fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    }

    int fd;
    const std::string path;
    const std::uint64_t partBytes;
    std::uint64_t written = 0;  // Bytes in the current part.

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable flushed;
    std::string pending;
    std::size_t dropped = 0;
    bool stopping = false;
    bool flushWanted = false;
    bool reopenWanted = false;
    std::size_t reopenAt = 0;  // Bytes of pending that still go to the old file.
    std::uint64_t flushRequests = 0;
    std::uint64_t flushesDone = 0;
    std::thread thread;  // Last: it starts once everything above is ready.
};

ServerLog::ServerLog(int fd) {
    if (fd >= 0) writer = std::make_unique<Writer>(fd, std::string(), 0);
}

ServerLog::ServerLog(const std::string& path, std::uint64_t maxBytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    if (fd < 0) throw std::runtime_error("cannot open log " + path + ": " + std::strerror(errno));
    writer = std::make_unique<Writer>(fd, path, maxBytes);
}

ServerLog::~ServerLog() = default;

void ServerLog::Request(std::string_view client, std::string_view method, std::string_view path, int status, double milliseconds,
                        std::string_view note) const {
    if (!writer) return;
    thread_local std::string line;
    line.clear();
    AppendTimestamp(line);
    AppendClean(line, client, true, MAX_FIELD);
    line.push_back(' ');
    AppendClean(line, method, true, MAX_FIELD);
    line.push_back(' ');
    AppendClean(line, path, true, MAX_FIELD);
    // to_chars: this runs for every request.
    char figures[48];
    char* end = figures;
    *end++ = ' ';
    end = std::to_chars(end, figures + sizeof figures, status).ptr;
    *end++ = ' ';
    end = std::to_chars(end, figures + sizeof figures - 3, milliseconds, std::chars_format::fixed, 3).ptr;
    line.append(figures, end);
    line += " ms";
    if (!note.empty()) {
        line += " (";
        AppendClean(line, note, false, MAX_FIELD);
        line += ")";
    }
    line.push_back('\n');
    writer->Add(line, false);
}

void ServerLog::Message(std::string_view text) const {
    if (!writer) return;
    std::string line;
    AppendTimestamp(line);
    // A message may quote what failed (a store's or verifier's error text).
    AppendClean(line, text, false, std::string_view::npos);
    line.push_back('\n');
    writer->Add(line, true);
}

void ServerLog::Flush() const {
    if (writer) writer->Flush();
}

void ServerLog::Reopen() const {
    if (writer) writer->ReopenSoon();
}

}  // namespace blockfall::server
