#include "ServerLog.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace blockfall::server {

namespace {

constexpr std::size_t MAX_FIELD = 200;

// Request lines come from the network: no control bytes reach the log (a
// forged line break would forge a line), and nothing overlong.
void AppendClean(std::string& line, std::string_view text)
{
    if (text.empty()) {
        line.push_back('-');
        return;
    }
    for (std::size_t i = 0; i < text.size() && i < MAX_FIELD; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        line.push_back(c < 0x20 || c == 0x7F || c == ' ' ? '?' : static_cast<char>(c));
    }
    if (text.size() > MAX_FIELD) line += "...";
}

void AppendTimestamp(std::string& line)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(milliseconds));
    line += text;
}

} // namespace

void ServerLog::Request(std::string_view method, std::string_view path, int status, double milliseconds,
    std::string_view note) const
{
    if (fd < 0) return;
    std::string line;
    line.reserve(128);
    AppendTimestamp(line);
    AppendClean(line, method);
    line.push_back(' ');
    AppendClean(line, path);
    char figures[48];
    std::snprintf(figures, sizeof figures, " %d %.3f ms", status, milliseconds);
    line += figures;
    if (!note.empty()) {
        line += " (";
        line += note;
        line += ")";
    }
    line.push_back('\n');
    Write(line);
}

void ServerLog::Message(std::string_view text) const
{
    if (fd < 0) return;
    std::string line;
    AppendTimestamp(line);
    line += text;
    line.push_back('\n');
    Write(line);
}

void ServerLog::Write(std::string_view text) const
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written <= 0) return; // A full or closed log must not stop the server.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace blockfall::server
