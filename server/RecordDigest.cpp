#include "RecordDigest.h"

#include <functional>

#include "TimeText.h"

#include "common/UrlText.h"

namespace blockfall::server {

std::string RecordDigest::Of(const SharedSecret& secret, std::string_view namePost, std::string_view timePost) {
    std::string signedText(namePost);
    signedText.append(timePost);
    return secret.Sign(signedText);
}

std::string RecordDigest::Of(const SharedSecret& secret, const Record& record) {
    return Of(secret, common::UrlEscape(record.name), TimeText::WireText(record.time));
}

DigestKey DigestKey::Of(std::string_view digest) {
    DigestKey key;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bool hex = digest.size() == 32;
    for (std::size_t i = 0; hex && i < 32; ++i) {
        const int n = nibble(digest[i]);
        if (n < 0) hex = false;
        else (i < 16 ? key.high : key.low) = ((i < 16 ? key.high : key.low) << 4) | static_cast<std::uint64_t>(n);
    }
    if (hex) return key;
    // Not a digest: its own kind of key, apart from every hex one but by chance.
    return DigestKey{std::hash<std::string_view>{}(digest), ~static_cast<std::uint64_t>(digest.size())};
}

}  // namespace blockfall::server
