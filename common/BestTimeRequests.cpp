/*
 * Joins form fields into the exact bytes that the digests cover, then hashes them through Md5Hex
 * with the secret appended last.
 */
#include "common/BestTimeRequests.h"

#include "common/Md5.h"
#include "common/UrlText.h"

namespace common {

std::string RecordSignedText(std::string_view namePost, std::string_view timePost) {
    std::string text;
    text.reserve(namePost.size() + timePost.size());
    text.append(namePost).append(timePost);
    return text;
}

std::string RunSignedText(std::string_view levelPost, std::string_view namePost, std::string_view timePost,
                          std::string_view runPost) {
    std::string text;
    // The 3 counts the newlines between the four fields.
    text.reserve(levelPost.size() + namePost.size() + timePost.size() + runPost.size() + 3);
    text.append(levelPost).append("\n").append(namePost).append("\n").append(timePost).append("\n").append(runPost);
    return text;
}

std::string Sign(std::string_view signedText, std::string_view secret) {
    std::string input;
    input.reserve(signedText.size() + secret.size());
    input.append(signedText).append(secret);
    return Md5Hex(input);
}

// Escaping comes first, so a secret of "a b" is hashed as "a+b", whereas Sign hashes its secret
// unescaped.
std::string TableDigest(std::string_view secret) { return Md5Hex(UrlEscape(secret)); }

}  // namespace common
