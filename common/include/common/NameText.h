#pragma once
// What a holder name may be, shared by the game's name panel and the
// best-time server, so the panel never offers a name the server refuses.
#include <cstddef>
#include <string_view>

namespace common {

inline constexpr std::size_t MAX_NAME_CODE_POINTS = 32;

// Decodes one UTF-8 sequence at text[at] (at < text.size()); returns its
// length, 0 when invalid (overlong forms, surrogates and values past
// U+10FFFF are invalid).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint);

// Characters that draw nothing on their own: spaces, zero-width and other
// format characters, fillers and variation selectors. A name of only these
// shows as blank.
bool IsInvisible(char32_t codePoint);

// The bidirectional controls (embeddings, overrides, isolates and marks):
// they reorder the text around them, so a name holding one can show as
// something else than it is, in a table next to other names.
bool IsBidiControl(char32_t codePoint);

// Why a name cannot be a holder name, or null when it can: valid UTF-8,
// 1 to MAX_NAME_CODE_POINTS code points, no control characters, no
// bidirectional controls, and at least one visible character (blanks around
// and inside it are fine). The reason is for a log; it never holds the name.
const char* NameFault(std::string_view name);

}  // namespace common
