/*
 * Decodes UTF-8 strictly, one code point at a time, and sorts code points by range tables. The
 * name check walks the text with that decoder, moving on by the length it returns. Malformed or
 * forbidden code points end the walk at once, while length and visibility are judged after the
 * whole name has been read.
 */
#include "common/NameText.h"

namespace common {

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    // The smallest code point that needs this length. The bytes C0 80 decode to 0, below 0x80, and
    // are refused as overlong.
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
    // Must precede the loop, which would otherwise read past the end of a sequence cut short.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Six bits come from each following byte: C3 A9 gives 3 << 6 | 0x29 = 0xE9. When 0 is
        // returned, codePoint may hold a partial value.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

struct Range {
    char32_t first, last;
};

// Unicode's white space, its format characters (general category Cf) and
// the other default-ignorable code points that have no glyph of their own.
constexpr Range INVISIBLE[] = {
    {0x0020, 0x0020},   {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x1680, 0x1680},
    {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},   {0x2800, 0x2800},
    {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// These ranges also lie within INVISIBLE, but NameFault refuses them even beside visible letters;
// other invisible characters count against a name only when nothing else is in it.
constexpr Range BIDI_CONTROLS[] = {{0x061C, 0x061C}, {0x200E, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069}};

template <std::size_t N>
bool InRanges(const Range (&ranges)[N], char32_t c) {
    for (const Range& range : ranges) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

}  // namespace

bool IsInvisible(char32_t codePoint) { return InRanges(INVISIBLE, codePoint); }

bool IsBidiControl(char32_t codePoint) { return InRanges(BIDI_CONTROLS, codePoint); }

const char* NameFault(std::string_view name) {
    std::size_t codePoints = 0;
    bool visible = false;
    for (std::size_t at = 0; at < name.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(name, at, codePoint);
        // A length of 0 has to return here, since at would never advance.
        if (length == 0) return "name is not valid UTF-8";
        if (IsControl(codePoint)) return "name holds a control character";
        if (IsBidiControl(codePoint)) return "name holds a bidirectional control";
        visible = visible || !IsInvisible(codePoint);
        at += length;
        ++codePoints;
    }
    if (codePoints == 0) return "name is empty";
    // Counts code points, not bytes: 32 two-byte letters take 64 bytes and still pass.
    if (codePoints > MAX_NAME_CODE_POINTS) return "name is too long";
    if (!visible) return "name shows nothing";
    return nullptr;
}

}  // namespace common
