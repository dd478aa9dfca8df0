#include "RunInputs.h"

#include "common/Md5.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace blockfall::server {

namespace {

// The words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

bool IsStamp(std::string_view word) {
    static constexpr std::string_view STAMPS[] = {"blockfall-replay", "scene", "seed", "scene-hash", "rules", "clock", "end"};
    return std::find(std::begin(STAMPS), std::end(STAMPS), word) != std::end(STAMPS);
}

// The shortest text that reads back as the same float, as the reader
// reads a delta; other text as it is.
std::string DeltaText(std::string_view text) {
    float value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return std::string(text);
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

}  // namespace

std::string RunInputs::Canonical(std::string_view runText) {
    std::string canonical;
    while (!runText.empty()) {
        const std::size_t end = runText.find('\n');
        std::string_view line = runText.substr(0, end);
        runText = end == std::string_view::npos ? std::string_view() : runText.substr(end + 1);
        // The hero's position ends a frame line; everything from it on is
        // not input (so the reader drops it too).
        if (const std::size_t at = line.rfind(" at="); at != std::string_view::npos) line = line.substr(0, at);
        std::vector<std::string_view> words = Words(line);
        if (words.empty() || IsStamp(words.front())) continue;
        std::string first(words.front());
        const bool frame = first.front() >= '0' && first.front() <= '9';
        if (frame) first = DeltaText(first);
        // A frame's fields, and those of the before line, are read in any order.
        if (frame || first == "before") std::sort(words.begin() + 1, words.end());
        canonical += first;
        for (std::size_t i = 1; i < words.size(); ++i) canonical.append(" ").append(words[i]);
        canonical += '\n';
    }
    return canonical;
}

std::string RunInputs::Digest(std::string_view runText) { return common::Md5Hex(Canonical(runText)); }

}  // namespace blockfall::server
