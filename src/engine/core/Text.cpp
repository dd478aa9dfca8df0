/*
 * Counts, splits and shortens text at the level of bytes, without checking that it is valid UTF-8.
 */
#include "engine/core/Text.h"

namespace engine {

size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The views point into the caller's text and must not outlive it. An empty text gives one empty
// piece.
std::vector<std::string_view> SplitText(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

std::vector<std::string> SplitToStrings(std::string_view text, char separator) {
    std::vector<std::string> out;
    for (std::string_view piece : SplitText(text, separator)) out.emplace_back(piece);
    return out;
}

std::string LogExcerpt(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[end] is the first byte left out; while it continues a character, the cut moves back.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace engine
