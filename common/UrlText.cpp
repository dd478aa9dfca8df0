/*
 * Turns text into its URL-escaped form and back, and builds and reads form bodies on top of that.
 * One loop decodes for both public unescapes, which differ only in how they treat a malformed
 * escape. Bodies are escaped before joining and split before unescaping, so a "&" or "=" inside a
 * name or value survives the round trip.
 */
#include "common/UrlText.h"

namespace common {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsAsciiAlphanumeric(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Shared by both unescapes; strict says what a malformed "%" means.
bool Unescape(std::string_view text, bool strict, std::string& plain) {
    plain.clear();
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            plain.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text. In "%41" i is 0 and 2 < 3 holds, giving 4 * 16
            // + 1 = 65, the letter "A"; in "%4" 2 < 2 fails, so the escape counts as malformed.
            const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                if (strict) return false;
                plain.push_back(c);
                continue;
            }
            plain.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            plain.push_back(c);
        }
    }
    return true;
}

}  // namespace

std::string UrlEscape(std::string_view text) {
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size() * 3);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiAlphanumeric(byte)) {
            escaped.push_back(c);
        } else if (byte == ' ') {
            escaped.push_back('+');
        } else {
            escaped.push_back('%');
            escaped.push_back(HEX_DIGITS[byte >> 4]);
            escaped.push_back(HEX_DIGITS[byte & 0x0f]);
        }
    }
    return escaped;
}

std::string UrlUnescape(std::string_view text) {
    std::string plain;
    Unescape(text, false, plain);
    return plain;
}

std::optional<std::string> UrlUnescapeStrict(std::string_view text) {
    std::string plain;
    if (!Unescape(text, true, plain)) return std::nullopt;
    return plain;
}

std::string FormEncode(const FormFieldList& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Each field adds at least its "=", so body is empty only before the first one, even if a
        // name and value are both empty.
        if (!body.empty()) body.push_back('&');
        body += UrlEscape(name);
        body.push_back('=');
        body += UrlEscape(value);
    }
    return body;
}

std::optional<FormFieldList> ParseForm(std::string_view body) {
    FormFieldList fields;
    while (!body.empty()) {
        const std::size_t end = body.find('&');
        const std::string_view piece = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (piece.empty()) continue;
        // The first "=" splits the piece: "a=b=c" is the field "a" with the value "b=c".
        const std::size_t equals = piece.find('=');
        auto name = UrlUnescapeStrict(piece.substr(0, equals));
        auto value = UrlUnescapeStrict(equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1));
        if (!name || !value) return std::nullopt;
        fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

}  // namespace common
