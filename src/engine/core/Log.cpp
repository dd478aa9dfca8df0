/*
 * Turns each message into a single line and passes it to the sinks that are switched on: an
 * in-memory list, stdout, stderr and a file. The sinks, their switches and the error tally live in
 * one shared state object. Write does the work under that state's mutex, and the other functions
 * set up the sinks or read back what was kept.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    // Devices open on helper threads at start-up and may report then.
    std::mutex writing;
    // Holds lines after escaping and without the "error: " or "warning: " prefix.
    std::vector<std::string> lines;
    std::size_t mostLines = 200000;
    uint64_t errors = 0;
    std::string lastError;
    bool toStdout = false;
    bool toStderr = true;
    std::FILE* file = nullptr;
};
LogState& State() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}
}  // namespace

namespace {
// Every entry is one line: line breaks and other control characters that
// came with bad data (a key holding "\n") are written as escapes.
std::string OneLine(const std::string& line) {
    // Tabs pass through. Taking the byte as unsigned keeps those from 0x80 up, such as UTF-8 text,
    // from counting as negative and being escaped.
    auto control = [](unsigned char c) { return c < 0x20 && c != '\t'; };
    if (std::none_of(line.begin(), line.end(), control)) return line;
    std::string out;
    for (unsigned char c : line) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (control(c)) {
            // Room for a backslash, an x, two digits and the terminator: byte 0x1B becomes \x1B.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return out;
}
}  // namespace

void Log::Write(LogLevel level, const std::string& text) {
    auto& s = State();
    // The mutex is not recursive, so nothing called from here on may log.
    std::lock_guard<std::mutex> hold(s.writing);
    const std::string line = OneLine(text);
    if (s.mostLines > 0) {
        s.lines.push_back(line);
        if (s.lines.size() > s.mostLines) s.lines.erase(s.lines.begin(), s.lines.begin() + (s.lines.size() - s.mostLines / 2));
    }
    // Counted even when the list is off, so error checks work with KeepLines(0).
    if (level == LogLevel::Error) {
        ++s.errors;
        s.lastError = line;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    if (s.toStdout) std::cout << prefix << line << '\n';
    if (s.toStderr) std::cerr << prefix << line << '\n';
    if (s.file) {
        std::fprintf(s.file, "%s%s\n", prefix, line.c_str());
        // Hands each line to the system at once, so it is not lost in the buffer if the process
        // crashes.
        std::fflush(s.file);
    }
}

void Log::ToStdout(bool on) { State().toStdout = on; }
void Log::ToStderr(bool on) { State().toStderr = on; }
void Log::OpenFile(const std::string& path) {
    auto& s = State();
    // The old file is closed first, so after a failed open there is no log file and the warnings
    // below go to the other sinks.
    CloseFile();
    // Non-blocking, and checked once open: a named pipe in its place would
    // otherwise hold the game before its first line.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        Warning(path + ": not a regular file; the log is not kept");
        return;
    }
    // Emptied only now, not by O_TRUNC in the open, so the regular-file check comes first. On
    // success the FILE owns the descriptor and fclose releases both.
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || !(s.file = ::fdopen(fd, "w"))) {
        // A pipe nobody reads refuses a non-blocking open (ENXIO).
        std::string why = std::strerror(errno);
        // Comes after the error text is taken, since close may change errno.
        if (fd >= 0) ::close(fd);
        Warning(path + ": cannot write the log (" + why + ")");
    }
}
void Log::CloseFile() {
    auto& s = State();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}
const std::vector<std::string>& Log::Lines() { return State().lines; }
void Log::Clear() { State().lines.clear(); }
void Log::KeepLines(std::size_t most) {
    auto& s = State();
    std::lock_guard<std::mutex> hold(s.writing);
    s.mostLines = most;
    // Keeps exactly the newest lines: with 10 held and a limit of 4, the first 6 go.
    if (s.lines.size() > most) s.lines.erase(s.lines.begin(), s.lines.begin() + (s.lines.size() - most));
    if (most == 0) s.lines.shrink_to_fit();
}
uint64_t Log::ErrorCount() {
    std::lock_guard<std::mutex> hold(State().writing);
    return State().errors;
}
std::string Log::LastError() {
    // The copy is made before the lock is released, so a concurrent Write cannot change it midway.
    std::lock_guard<std::mutex> hold(State().writing);
    return State().lastError;
}
bool Log::Contains(const std::string& line) { return Count(line) > 0; }
// Matches whole lines as stored, so pass the text escaped and without its level prefix.
int Log::Count(const std::string& line) {
    int n = 0;
    for (const auto& l : State().lines) n += (l == line);
    return n;
}

std::string FormatFloat(float value) {
    char buf[32];
    // to_chars ignores the locale and writes no terminator, so the string is cut at the returned
    // end.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace engine
