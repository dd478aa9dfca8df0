#pragma once
// zlib streams (RFC 1950) and base64 (RFC 4648, standard alphabet, padded):
// how a run travels in a form field.
#include <cstddef>
#include <optional>
#include <string>

namespace common {

std::string ZlibCompress(const std::string& bytes);
// None when `bytes` is not one whole zlib stream or would inflate to more
// than `maxBytes`: a hostile stream cannot grow memory past the cap.
std::optional<std::string> ZlibDecompress(const std::string& bytes, std::size_t maxBytes);

std::string Base64Encode(const std::string& bytes);
// None for any character outside the alphabet, or wrong padding.
std::optional<std::string> Base64Decode(const std::string& text);

}  // namespace common
