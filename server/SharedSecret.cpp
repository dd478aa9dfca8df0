/*
 * Obtains the secret from a file, the environment or a given text and checks incoming digests
 * against it. Each way in refuses an empty secret before the private constructor runs. The digest
 * for the table is worked out once at construction, those for other texts on each call, and both
 * end in the same comparison.
 */
#include "SharedSecret.h"

#include "common/BestTimeRequests.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace blockfall::server {

namespace {

// expected must be lowercase, since only the received side is lowered. The length check comes
// first because the comparison reads expected.size() bytes from both.
bool SameDigest(const std::string& expected, std::string_view received) {
    if (received.size() != expected.size()) return false;
    // The game writes lowercase hex; take either case.
    std::string lowered(received);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    return CRYPTO_memcmp(expected.data(), lowered.data(), expected.size()) == 0;
}

}  // namespace

// secret is declared before tableDigest and so is set first; the digest is made from the member
// because text has been moved from.
SharedSecret::SharedSecret(std::string text) : secret(std::move(text)), tableDigest(common::TableDigest(secret)) {}

std::optional<SharedSecret> SharedSecret::FromText(std::string text) {
    if (text.empty()) return std::nullopt;
    return SharedSecret(std::move(text));
}

std::optional<SharedSecret> SharedSecret::Load(const std::string& secretFile, std::string& error) {
    // A secret file that is given but unreadable or empty is an error; the environment is not
    // tried instead.
    if (secretFile.empty()) {
        const char* fromEnvironment = std::getenv(ENVIRONMENT_VARIABLE);
        if (fromEnvironment && *fromEnvironment) return SharedSecret(fromEnvironment);
        error = "no shared secret: pass --secret-file FILE or set " + std::string(ENVIRONMENT_VARIABLE) +
                " (it must match the game's secret setting)";
        return std::nullopt;
    }
    std::ifstream in(secretFile, std::ios::binary);
    if (!in) {
        error = "cannot read the secret file " + secretFile;
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) {
        error = "the secret file " + secretFile + " is empty";
        return std::nullopt;
    }
    return SharedSecret(std::move(text));
}

bool SharedSecret::Signs(std::string_view signedText, std::string_view hashPost) const {
    return SameDigest(Sign(signedText), hashPost);
}

std::string SharedSecret::Sign(std::string_view signedText) const { return common::Sign(signedText, secret); }

bool SharedSecret::SignsTable(std::string_view hashPost) const { return SameDigest(tableDigest, hashPost); }

}  // namespace blockfall::server
