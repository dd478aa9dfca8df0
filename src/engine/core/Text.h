#pragma once
// Small text helpers shared by the engine and the game.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Characters (code points) in a UTF-8 text.
size_t Utf8Length(std::string_view text);

// Every piece between separators, empty ones included ("a,,b" is three).
std::vector<std::string_view> SplitText(std::string_view text, char separator);
// The same as owned texts.
std::vector<std::string> SplitToStrings(std::string_view text, char separator);

// A text for a log line: unchanged up to `maxBytes`, otherwise its first
// bytes (not cutting a UTF-8 character) followed by "... (N bytes)", so a
// huge reply cannot flood the log.
std::string LogExcerpt(std::string_view text, size_t maxBytes = 200);

}  // namespace engine
