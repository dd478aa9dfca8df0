#pragma once
// Translated texts in five languages, chosen by name; "{NAME}" tokens in a
// text are filled from token values (see LocalizationToken).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Localization {
public:
    static Localization& Instance();
    static const std::vector<std::string>& LanguageNames();   // "English","German","French","Ukrainian","Russian"
    const std::string& CurrentLanguage() const;
    bool SetCurrentLanguage(std::string_view name);            // false and unchanged for an unknown name
    std::string Translate(std::string_view message) const;     // current language; English when missing
    // Translate, then replace each "{NAME}" with tokens[NAME].
    std::string Translate(std::string_view message, const std::map<std::string, std::string, std::less<>>& tokens) const;
    uint64_t Revision() const;                                 // changes on every language switch

private:
    std::string current = "English";
    uint64_t revision = 1;
};
}  // namespace engine
