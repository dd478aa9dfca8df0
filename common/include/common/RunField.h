#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The run that may travel with an add or a replace (RUN_FIELD, see
// BestTimeRequests.h): the replay text, compressed with zlib, then base64
// (standard alphabet, padded). Its caps are the server's: the game sends
// no run it would refuse.
class RunField {
public:
    static constexpr std::size_t MAX_COMPRESSED_BYTES = 256 * 1024;
    static constexpr std::size_t MAX_TEXT_BYTES = 4 * 1024 * 1024;
    // The longest field value that can hold MAX_COMPRESSED_BYTES.
    static constexpr std::size_t MAX_FIELD_BYTES = (MAX_COMPRESSED_BYTES + 2) / 3 * 4;

    struct Run {
        std::string compressed;  // As stored and served again.
        std::string text;        // As the verifier reads it.
    };

    // No value when the field is not base64, or its bytes are over
    // the cap, are not one zlib stream, or inflate past MAX_TEXT_BYTES.
    static std::optional<Run> Decode(std::string_view field);

    // The text of stored compressed bytes; no value when they do not inflate
    // within MAX_TEXT_BYTES.
    static std::optional<std::string> Inflate(std::string_view compressed);

    // The field of a run text, whatever its size.
    static std::string Encode(std::string_view text);

    // What the game sends for a run text: Encode, or empty when it does not
    // compress to MAX_COMPRESSED_BYTES (the server would refuse it).
    static std::string ForUpload(std::string_view text);
};

}  // namespace common
