#pragma once
// URL escaping as the best-time protocol uses it, shared by the game and the
// server: digests are taken over escaped text (the table digest escapes the
// secret), so both sides must escape byte for byte alike.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

using FormFieldList = std::vector<std::pair<std::string, std::string>>;

// ASCII letters and digits stay, a space becomes "+", every other byte
// becomes "%" and two uppercase hex digits.
std::string UrlEscape(std::string_view text);

// "+" becomes a space, "%XX" (either hex case) the byte XX. A "%" without two
// hex digits after it is kept as it is, so any text unescapes to something.
std::string UrlUnescape(std::string_view text);

// As UrlUnescape, but no value when a "%" lacks its two hex digits.
std::optional<std::string> UrlUnescapeStrict(std::string_view text);

// An application/x-www-form-urlencoded body: "name=value" pairs joined by
// "&", names and values escaped with UrlEscape, in the given order.
std::string FormEncode(const FormFieldList& fields);

// The fields of a form body in order, each name and value unescaped once.
// Empty pieces ("a=1&&b=2") are skipped; a piece without "=" is a field with
// an empty value. No value when an escape is malformed.
std::optional<FormFieldList> ParseForm(std::string_view body);

}  // namespace common
