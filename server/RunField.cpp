#include "RunField.h"

#include <zlib.h>

#include <array>
#include <cstdint>

namespace blockfall::server {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> DecodeTable()
{
    std::array<std::int8_t, 256> table {};
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto DECODE = DecodeTable();

// Strict: whole quads, padding only at the end, and the unused bits of the
// last quad zero, so one byte string has exactly one accepted text.
std::optional<std::string> Base64Decode(std::string_view text)
{
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        std::uint32_t quad = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            int value = 0;
            if (c == '=' && last && i >= 4 - padding) {
                value = 0;
            } else {
                value = DECODE[static_cast<unsigned char>(c)];
                if (value < 0) return std::nullopt;
            }
            quad = quad << 6 | static_cast<std::uint32_t>(value);
        }
        const std::size_t keep = last ? 3 - padding : 3;
        if (last && padding == 1 && (quad & 0xFF) != 0) return std::nullopt;
        if (last && padding == 2 && (quad & 0xFFFF) != 0) return std::nullopt;
        for (std::size_t i = 0; i < keep; ++i) bytes.push_back(static_cast<char>(quad >> (16 - 8 * i) & 0xFF));
    }
    return bytes;
}

std::string Base64Encode(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t triple = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            triple = triple << 8 | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            text.push_back(i <= count ? ALPHABET[triple >> (18 - 6 * i) & 0x3F] : '=');
        }
    }
    return text;
}

} // namespace

std::optional<RunField::Run> RunField::Decode(std::string_view field)
{
    if (field.size() > MAX_FIELD_BYTES) return std::nullopt;
    auto compressed = Base64Decode(field);
    if (!compressed || compressed->size() > MAX_COMPRESSED_BYTES) return std::nullopt;
    auto text = Inflate(*compressed);
    if (!text) return std::nullopt;
    return Run{std::move(*compressed), std::move(*text)};
}

std::optional<std::string> RunField::Inflate(std::string_view compressed)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string text;
    // Grown in steps, one past the cap, so a zip bomb stops at the cap.
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t have = text.size();
        if (have > MAX_TEXT_BYTES) break;
        const std::size_t step = std::min<std::size_t>(std::max<std::size_t>(have, 64 * 1024), MAX_TEXT_BYTES + 1 - have);
        text.resize(have + step);
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + have);
        stream.avail_out = static_cast<uInt>(step);
        status = inflate(&stream, Z_NO_FLUSH);
        text.resize(have + step - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break; // truncated stream
    }
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0 && text.size() <= MAX_TEXT_BYTES;
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    return text;
}

std::string RunField::Encode(std::string_view text)
{
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
        static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    compressed.resize(size);
    return Base64Encode(compressed);
}

std::string RunField::SignedText(std::string_view levelPost, std::string_view namePost, std::string_view timePost,
    std::string_view runPost)
{
    std::string text;
    text.reserve(levelPost.size() + namePost.size() + timePost.size() + runPost.size() + 3);
    text.append(levelPost).append("\n").append(namePost).append("\n").append(timePost).append("\n").append(runPost);
    return text;
}

} // namespace blockfall::server
