#pragma once
// zlib streams (RFC 1950) and base64 (RFC 4648, standard alphabet, padded):
// how a run travels in a form field.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace common {

std::string ZlibCompress(const std::string& bytes);
// None when `bytes` is not one whole zlib stream or would inflate to more
// than `maxBytes`: a hostile stream cannot grow memory past the cap.
std::optional<std::string> ZlibDecompress(const std::string& bytes, std::size_t maxBytes);

// Inflates a zlib stream a piece at a time, so its text can be passed on
// (into a pipe) without being held whole. `bytes` must outlive it.
class ZlibInflater {
public:
    ZlibInflater(std::string_view bytes, std::size_t maxBytes);
    ~ZlibInflater();
    ZlibInflater(const ZlibInflater&) = delete;
    ZlibInflater& operator=(const ZlibInflater&) = delete;

    // The next piece of the text, valid until the next call; empty once
    // the stream has ended or failed.
    std::string_view Next();
    // Once Next gave nothing: the bytes were one whole zlib stream that
    // inflated to at most maxBytes.
    bool Whole() const { return whole; }

private:
    struct Stream;
    std::unique_ptr<Stream> stream;
    std::size_t maxBytes;
    std::size_t inflated = 0;
    bool over = false, whole = false;
};

std::string Base64Encode(const std::string& bytes);
// None for any character outside the alphabet, or wrong padding.
std::optional<std::string> Base64Decode(const std::string& text);

}  // namespace common
