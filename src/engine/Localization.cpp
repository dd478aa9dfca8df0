/*
 * Holds the current language name and turns messages into display text, filling "{NAME}" tokens
 * from a map. Translate returns the message unchanged whatever the language, so switching affects
 * only the stored name and the revision counter.
 */
#include "engine/Localization.h"

#include <algorithm>

namespace engine {

// English only until the catalogues arrive: a message is its own text.
Localization& Localization::Instance() {
    static Localization instance;
    return instance;
}

const std::vector<std::string>& Localization::LanguageNames() {
    static const std::vector<std::string> names{"English", "German", "French", "Ukrainian", "Russian"};
    return names;
}

const std::string& Localization::CurrentLanguage() const { return current; }

bool Localization::SetCurrentLanguage(std::string_view name) {
    const auto& names = LanguageNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
    // Choosing the language already in use succeeds but leaves the revision alone.
    if (current != name) {
        current = std::string(name);
        ++revision;
    }
    return true;
}

std::string Localization::Translate(std::string_view message) const { return std::string(message); }

std::string Localization::Translate(std::string_view message, const std::map<std::string, std::string, std::less<>>& tokens) const {
    std::string text = Translate(message), out;
    // One pass from left to right; inserted values are not scanned for further tokens. An unknown
    // or unclosed token stays as written, one character at a time, so in "{A{B}" the inner {B} is
    // still found.
    for (size_t i = 0; i < text.size();) {
        size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        if (close != std::string::npos) {
            auto it = tokens.find(std::string_view(text).substr(i + 1, close - i - 1));
            if (it != tokens.end()) {
                out += it->second;
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

uint64_t Localization::Revision() const { return revision; }

}  // namespace engine
