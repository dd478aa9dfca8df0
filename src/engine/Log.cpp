/*
 * Sends each log line to memory, the standard streams and an optional file, all through one shared
 * state. It also formats floats as text.
 */
#include "engine/Log.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace engine {
namespace {
struct LogState {
    std::vector<std::string> lines;
    bool toStdout = false;
    bool toStderr = true;
    std::ofstream file;
};
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

void Log::Write(LogLevel level, const std::string& line) {
    auto& s = State();
    // Stored without the level prefix, so Contains and Count must be given the bare line. Once the
    // list reaches 200001 lines the oldest 100000 go, and searches no longer see them.
    s.lines.push_back(line);
    // The in-memory list is for tests and short runs; keep it bounded.
    if (s.lines.size() > 200000) s.lines.erase(s.lines.begin(), s.lines.begin() + 100000);
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    if (s.toStdout) std::cout << prefix << line << '\n';
    if (s.toStderr) std::cerr << prefix << line << '\n';
    if (s.file.is_open()) s.file << prefix << line << '\n' << std::flush;
}

void Log::ToStdout(bool on) { State().toStdout = on; }
void Log::ToStderr(bool on) { State().toStderr = on; }
void Log::OpenFile(const std::string& path) {
    State().file.open(path, std::ios::out | std::ios::trunc);
}
void Log::CloseFile() { State().file.close(); }
const std::vector<std::string>& Log::Lines() { return State().lines; }
void Log::Clear() { State().lines.clear(); }
bool Log::Contains(const std::string& line) { return Count(line) > 0; }
int Log::Count(const std::string& line) {
    int n = 0;
    for (const auto& l : State().lines) n += (l == line);
    return n;
}

// Without a format argument, to_chars gives the shortest text that reads back as the same float.
// It writes no terminating zero, so res.ptr marks the end.
std::string FormatFloat(float value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace engine
