/*
 * Packs bytes into zlib streams and base64 text, and unpacks both. One-shot decompression is a
 * loop over the piecewise inflater, so the two share one size cap and one test for a complete
 * stream. The inflater keeps its zlib state and a fixed output buffer behind a pointer, and reuses
 * that buffer for every piece. Once the stream ends, fails or passes the cap, it stays finished
 * and yields nothing more.
 */
#include "common/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace common {

std::string ZlibCompress(const std::string& bytes) {
    // compressBound gives the worst case, so compress2 has room enough; it then writes the real
    // length into size for the resize below.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::optional<std::string> ZlibDecompress(const std::string& bytes, std::size_t maxBytes) {
    ZlibInflater inflater(bytes, maxBytes);
    std::string out;
    for (std::string_view piece = inflater.Next(); !piece.empty(); piece = inflater.Next()) out.append(piece);
    if (!inflater.Whole()) return std::nullopt;
    return out;
}

struct ZlibInflater::Stream {
    z_stream z{};
    bool open = false;
    std::array<char, 65536> chunk;
};

ZlibInflater::ZlibInflater(std::string_view bytes, std::size_t maxBytes)
    : stream(std::make_unique<Stream>()), maxBytes(maxBytes) {
    stream->open = inflateInit(&stream->z) == Z_OK;
    // When inflateInit fails the object starts out finished: Next gives nothing and Whole stays
    // false.
    over = !stream->open;
    stream->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream->z.avail_in = static_cast<uInt>(bytes.size());
}

ZlibInflater::~ZlibInflater() {
    if (stream->open) inflateEnd(&stream->z);
}

std::string_view ZlibInflater::Next() {
    while (!over) {
        z_stream& z = stream->z;
        z.next_out = reinterpret_cast<Bytef*>(stream->chunk.data());
        z.avail_out = static_cast<uInt>(stream->chunk.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            over = true;
            break;
        }
        const std::size_t got = stream->chunk.size() - z.avail_out;
        inflated += got;
        // The count runs across calls, and the piece that crosses the cap is dropped whole.
        if (inflated > maxBytes) {
            over = true;
            break;
        }
        if (status == Z_STREAM_END) {
            over = true;
            whole = z.avail_in == 0;
            if (!whole) break;  // bytes after the stream
        } else if (z.avail_in == 0 && z.avail_out != 0) {
            // Room left in the chunk shows that inflate stopped for lack of input, not of space. A
            // full chunk is passed on instead, and the next call asks for the rest.
            over = true;  // cut short
            break;
        }
        // An empty piece means the end to callers, so a round that produced nothing loops instead
        // of returning.
        if (got > 0) return {stream->chunk.data(), got};
    }
    return {};
}

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n input bytes give n + 1 characters and "=" for the rest: the single byte "M" (77)
        // yields indices 19 and 16, so "TQ==".
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? ALPHABET[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

namespace {

constexpr std::array<std::int8_t, 256> DecodeTable() {
    std::array<std::int8_t, 256> table{};
    // -1 marks bytes outside the alphabet, "=" among them, so stray padding fails the look-up.
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto DECODE = DecodeTable();

}  // namespace

// One table look-up a character: the server decodes fields of up to a few
// hundred KiB on its network threads.
std::optional<std::string> Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') ++pad;
    if (pad == 1 && text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int value = 0;
            // "=" counts as zero bits only in the last pad places of the last group. "TQ==" has
            // pad 2, so places 2 and 3 pass and one byte is kept.
            if (!(last && c == '=' && k >= 4 - pad)) {
                value = DECODE[static_cast<unsigned char>(c)];
                if (value < 0) return std::nullopt;
            }
            v = v << 6 | static_cast<uint32_t>(value);
        }
        const std::size_t keep = last ? 3 - pad : 3;
        for (std::size_t k = 0; k < keep; ++k) out += static_cast<char>((v >> (16 - 8 * k)) & 0xff);
    }
    return out;
}

}  // namespace common
