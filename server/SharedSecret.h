#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace blockfall::server {

// The secret shared with the game. It never leaves this class: there is no
// getter, so it cannot end up in a log line or a reply by mistake.
class SharedSecret {
public:
    // Read when no secret file is given, so a local run can hand the game
    // and the server the same setting.
    static constexpr const char* ENVIRONMENT_VARIABLE = "BLOCKFALL_SECRET";

    // From secretFile when one is given (its trailing line breaks are
    // dropped: the newline an editor adds is not part of the secret), else
    // from the environment variable. No value, and a message in error, when
    // neither gives a non-empty secret. The message never holds the secret.
    static std::optional<SharedSecret> Load(const std::string& secretFile, std::string& error);

    static std::optional<SharedSecret> FromText(std::string text);

    // True when hashPost is md5(signedText + secret), compared in constant time.
    bool Signs(std::string_view signedText, std::string_view hashPost) const;

    // md5(signedText + secret) in lowercase hex: what the game sends as
    // hashPost for that text.
    std::string Sign(std::string_view signedText) const;

    // True when hashPost is md5(urlEscape(secret)): the table download's digest.
    bool SignsTable(std::string_view hashPost) const;

private:
    explicit SharedSecret(std::string text);

    std::string secret;
    std::string tableDigest;
};

}  // namespace blockfall::server
