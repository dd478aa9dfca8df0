#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace blockfall::server {

// The fields of an application/x-www-form-urlencoded body, decoded once.
class FormFields {
public:
    // No value for a malformed body: a bad "%" escape or a field named twice
    // (the digest would be ambiguous about which one it covers).
    static std::optional<FormFields> Parse(std::string_view body);

    // Null when the field is missing.
    const std::string* Get(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> fields;
};

}  // namespace blockfall::server
