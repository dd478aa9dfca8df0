#include "PlayerName.h"

#include "common/UrlText.h"

namespace blockfall::server {

namespace {

// Decodes one UTF-8 sequence at text[at]; returns its length, 0 when invalid
// (overlong forms, surrogates and values past U+10FFFF are invalid).
std::size_t DecodeCodePoint(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

}  // namespace

bool PlayerName::IsValid(std::string_view name, const char*& reason) {
    std::size_t codePoints = 0;
    for (std::size_t at = 0; at < name.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeCodePoint(name, at, codePoint);
        if (length == 0) {
            reason = "name is not valid UTF-8";
            return false;
        }
        if (IsControl(codePoint)) {
            reason = "name holds a control character";
            return false;
        }
        at += length;
        ++codePoints;
    }
    if (codePoints == 0) {
        reason = "name is empty";
        return false;
    }
    if (codePoints > MAX_CODE_POINTS) {
        reason = "name is too long";
        return false;
    }
    return true;
}

std::string PlayerName::ForReply(std::string_view name) {
    // The client splits a find reply at "," and table rows at "-" and ";"
    // after unescaping the whole reply, so escaping alone cannot protect
    // these three. The stored name keeps them; only replies show look-alikes:
    // "," -> U+201A, "-" -> U+2010, ";" -> U+037E.
    std::string shown;
    shown.reserve(name.size() + 8);
    for (char c : name) {
        switch (c) {
            case ',': shown += "\xE2\x80\x9A"; break;
            case '-': shown += "\xE2\x80\x90"; break;
            case ';': shown += "\xCD\xBE"; break;
            default: shown.push_back(c); break;
        }
    }
    return common::UrlEscape(shown);
}

}  // namespace blockfall::server
