#pragma once
// The engine log: plain lines to stderr, to a log file, and to an in-memory
// list that tests read. Headless runs send it to stdout instead of stderr.
// The programs keep no list (KeepLines(0)): a long session would otherwise
// grow by every reload's lines.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(const std::string& line) { Write(LogLevel::Info, line); }
    static void Warning(const std::string& line) { Write(LogLevel::Warning, line); }
    static void Error(const std::string& line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, const std::string& line);

    // Where lines go besides the in-memory list.
    static void ToStdout(bool on);
    static void ToStderr(bool on);
    static void OpenFile(const std::string& path);
    static void CloseFile();

    // Every line written since the last Clear (tests read these), the most
    // recent `most` of them: past it the older half goes. 0 keeps none.
    static const std::vector<std::string>& Lines();
    static void KeepLines(std::size_t most);
    static void Clear();
    static bool Contains(const std::string& line);
    static int Count(const std::string& line);

    // Error lines written since the process started (Clear keeps counting),
    // and the last of them: a check that watches a whole run for errors.
    static uint64_t ErrorCount();
    static std::string LastError();
};

// Formats a float the way diagnostic lines show it: shortest text that
// reads back as the same float ("0.3", "12.5", "2").
std::string FormatFloat(float value);

}  // namespace engine
