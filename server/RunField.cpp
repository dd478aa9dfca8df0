/*
 * Converts runs between their text and their compressed base64 form, checking a size limit at each
 * stage of decoding so that oversized input is dropped early.
 */
#include "RunField.h"

#include "common/Compression.h"

namespace blockfall::server {

std::optional<RunField::Run> RunField::Decode(std::string_view field) {
    // Checked before decoding, so an overlong field costs no copy.
    if (field.size() > MAX_FIELD_BYTES) return std::nullopt;
    auto compressed = common::Base64Decode(std::string(field));
    // The field limit rounds up to whole base64 groups: 349528 characters can decode to 262146
    // bytes, two over the cap, hence this second check.
    if (!compressed || compressed->size() > MAX_COMPRESSED_BYTES) return std::nullopt;
    auto text = Inflate(*compressed);
    if (!text) return std::nullopt;
    return Run{std::move(*compressed), std::move(*text)};
}

std::optional<std::string> RunField::Inflate(std::string_view compressed) {
    return common::ZlibDecompress(std::string(compressed), MAX_TEXT_BYTES);
}

std::string RunField::Encode(std::string_view text) { return common::Base64Encode(common::ZlibCompress(std::string(text))); }

std::string RunField::SignedText(std::string_view levelPost, std::string_view namePost, std::string_view timePost,
                                 std::string_view runPost) {
    std::string text;
    // The 3 counts the line breaks between the four fields.
    text.reserve(levelPost.size() + namePost.size() + timePost.size() + runPost.size() + 3);
    text.append(levelPost).append("\n").append(namePost).append("\n").append(timePost).append("\n").append(runPost);
    return text;
}

}  // namespace blockfall::server
