#pragma once

#include "Record.h"
#include "SharedSecret.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace blockfall::server {

// The digest an add or replace is signed with (hashPost): the escaped name
// and the time text, with no separator and no level, then the secret. The
// game speaks it, so it stays; that it can be moved to another level, or
// split anew into another name and time, is why each is taken only once.
class RecordDigest {
public:
    // Lowercase hex, whatever case the request used.
    static std::string Of(const SharedSecret& secret, std::string_view namePost, std::string_view timePost);

    // The digest the game signed a stored record with: its name escaped as
    // the game escapes, its time in the game's text.
    static std::string Of(const SharedSecret& secret, const Record& record);
};

// A digest as a set key: the 16 bytes of its 32 hex digits (any other text,
// which no digest is, is hashed into a key of its own kind).
struct DigestKey {
    std::uint64_t high = 0, low = 0;

    static DigestKey Of(std::string_view digest);
    bool operator==(const DigestKey&) const = default;
    // The bytes are an MD5: already spread.
    struct Hash {
        std::size_t operator()(const DigestKey& key) const { return key.high ^ key.low; }
    };
};

}  // namespace blockfall::server
