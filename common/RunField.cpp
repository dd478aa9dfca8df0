/*
 * Chains base64 and zlib both ways between form field and run text, with size caps checked between
 * the steps.
 */
#include "common/RunField.h"

#include "common/Compression.h"

namespace common {

std::optional<RunField::Run> RunField::Decode(std::string_view field) {
    if (field.size() > MAX_FIELD_BYTES) return std::nullopt;
    auto compressed = Base64Decode(std::string(field));
    // Still needed after the field check: a field of 349528 characters without padding decodes to
    // 262146 bytes, two over the cap.
    if (!compressed || compressed->size() > MAX_COMPRESSED_BYTES) return std::nullopt;
    auto text = Inflate(*compressed);
    if (!text) return std::nullopt;
    return Run{std::move(*compressed), std::move(*text)};
}

std::optional<std::string> RunField::Inflate(std::string_view compressed) {
    return ZlibDecompress(std::string(compressed), MAX_TEXT_BYTES);
}

std::string RunField::Encode(std::string_view text) { return Base64Encode(ZlibCompress(std::string(text))); }

std::string RunField::ForUpload(std::string_view text) {
    const std::string compressed = ZlibCompress(std::string(text));
    // Even an empty text compresses to a few bytes, so empty output means that compression failed.
    if (compressed.empty() || compressed.size() > MAX_COMPRESSED_BYTES) return {};
    return Base64Encode(compressed);
}

}  // namespace common
