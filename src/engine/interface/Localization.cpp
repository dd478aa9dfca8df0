/*
 * Turns message ids into texts in the chosen language and keeps that choice in a settings file.
 * LoadCatalogues fills a map from language name to Boost message facet, and Translate looks there
 * through Lookup, first for the current language, then for English, then returns the id.
 * SetCurrentLanguage and OpenSettings change the current language; they and LoadCatalogues raise
 * the revision, by which pollers notice that texts may differ. OpenSettings sets the path that
 * SaveSettings writes to, so a language switched before it is neither saved nor kept.
 */
#include "engine/interface/Localization.h"

#include <cstdint>
#include <filesystem>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace engine {

namespace {

struct Language {
    const char* name;  // as the player reads it in English-language data files
    const char* code;  // catalogue folder under <assets>/locale
};

// Menu order; the first is the fallback of every other.
constexpr Language LANGUAGES[] = {
    {"English", "en"}, {"German", "de"}, {"French", "fr"}, {"Ukrainian", "uk"}, {"Russian", "ru"},
};

// Matches the whole name with case, so "German" is found and "german" is not. The result points
// into the constant table and stays valid for the whole run.
const Language* FindLanguage(std::string_view name) {
    for (const Language& l : LANGUAGES)
        if (name == l.name) return &l;
    return nullptr;
}

// Checks the layout of a compiled catalogue (GNU .mo: a header, tables of
// (length, offset) pairs for ids and texts, an optional hash table) so that
// no lookup can read past the file or index past the tables; the loader
// trusts them. Empty when sound, else what is wrong.
std::string MoLayoutFault(const std::string& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint64_t size = bytes.size();
    // The header fields read below end with the word at byte 24, so 24 + 4 = 28 bytes must exist
    // before any of them is touched.
    if (size < 28) return "too short";
    // The bytes are assembled as little-endian whatever the host is. A file written in the other
    // byte order then shows the same magic reversed, and that decides how word() reads everything
    // else.
    const uint32_t magic = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    bool little = magic == 0x950412deu;
    if (!little && magic != 0xde120495u) return "invalid magic number";
    auto word = [&](uint64_t at) -> uint64_t {
        const unsigned char* p = b + at;
        return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                      : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
    };
    // The fields are 32 bits wide but held in 64, so sums and products such as ids + count * 8
    // cannot wrap round and slip past the bounds checks.
    const uint64_t count = word(8), ids = word(12), texts = word(16), hashSize = word(20), hash = word(24);
    if (ids + count * 8 > size || texts + count * 8 > size) return "string tables past the end";
    for (uint64_t i = 0; i < count; ++i)
        for (uint64_t table : {ids, texts}) {
            uint64_t length = word(table + i * 8), offset = word(table + i * 8 + 4);
            // The byte just after each string must lie in the file and be zero, since lookups hand
            // out C strings. With size 100 and offset 90, length 9 puts the terminator at byte 99
            // and passes; length 10 would need byte 100 and is refused.
            if (offset + length >= size || b[offset + length] != 0) return "string " + std::to_string(i) + " past the end";
        }
    if (hash + hashSize * 4 > size) return "hash table past the end";
    // Hash entries are string numbers counted from 1, with 0 for an empty slot, so an entry equal
    // to count is still valid.
    for (uint64_t i = 0; i < hashSize; ++i)
        if (word(hash + i * 4) > count) return "hash entry " + std::to_string(i) + " out of range";
    return {};
}

}  // namespace

// A facet's lifetime belongs to the locale that holds it.
struct Localization::Catalogue {
    std::locale locale;
    const boost::locale::message_format<char>* facet = nullptr;
};

Localization::Localization() = default;
// Defined here, where Catalogue is complete, because destroying the map's unique_ptr values needs
// the full type.
Localization::~Localization() = default;

Localization& Localization::Instance() {
    static Localization instance;
    return instance;
}

const std::vector<std::string>& Localization::LanguageNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Language& l : LANGUAGES) v.emplace_back(l.name);
        return v;
    }();
    return names;
}

std::string_view Localization::CodeOf(std::string_view name) {
    const Language* l = FindLanguage(name);
    return l ? std::string_view(l->code) : std::string_view();
}

const std::string& Localization::CurrentLanguage() const { return current; }

uint64_t Localization::Revision() const { return revision; }

// An unknown name is refused before anything changes. Choosing the language already in use
// succeeds without raising the revision or rewriting the settings file.
bool Localization::SetCurrentLanguage(std::string_view name) {
    if (!FindLanguage(name)) return false;
    if (name == current) return true;
    current = std::string(name);
    ++revision;
    SaveSettings();
    return true;
}

const char* Localization::Lookup(std::string_view language, std::string_view message) const {
    // The empty id is the catalogue's header, never a text.
    if (message.empty()) return nullptr;
    auto it = catalogues.find(language);
    if (it == catalogues.end() || !it->second || !it->second->facet) return nullptr;
    // The facet takes a null-terminated id, which a string_view does not promise, hence the copy.
    const std::string id(message);
    const char* text = it->second->facet->get(0, nullptr, id.c_str());
    // An empty translation counts as missing, so Translate moves on to its next fallback. The
    // pointer belongs to the catalogue and dies when LoadCatalogues clears the map; Translate
    // copies it into a string at once.
    return text && *text ? text : nullptr;
}

std::string Localization::Translate(std::string_view message) const {
    if (const char* text = Lookup(current, message)) return text;
    if (const char* text = Lookup(DEFAULT_LANGUAGE, message)) return text;
    return std::string(message);
}

// Makes one pass from left to right, copying plain text and swapping placeholders. Inserted values
// are not scanned again, so a token value that itself contains "{NAME}" appears literally.
std::string Localization::Translate(std::string_view message,
                                    const std::map<std::string, std::string, std::less<>>& tokens) const {
    const std::string text = Translate(message);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('{', i);
        if (open == std::string::npos) break;
        out.append(text, i, open - i);
        size_t close = text.find('}', open + 1);
        size_t reopen = text.find('{', open + 1);
        // A second "{" before the next "}" means the first one opens nothing. For "{{NAME}", open
        // is 0, reopen 1 and close 6: one brace is copied, the scan resumes at 1, and "NAME" is
        // then found as a token. Without a "}" at all, close is npos and the brace is kept too.
        if (close == std::string::npos || reopen < close) {
            // Not a placeholder ("{" alone, or "{{NAME}"): keep the brace.
            out += '{';
            i = open + 1;
            continue;
        }
        std::string_view name(text.data() + open + 1, close - open - 1);
        auto token = tokens.find(name);
        if (token != tokens.end()) out += token->second;
        else out.append(text, open, close - open + 1);  // the gap stays visible
        i = close + 1;
    }
    // Copies what follows the last placeholder, or the whole text when it has no brace.
    if (i < text.size()) out.append(text, i, std::string::npos);
    return out;
}

void Localization::LoadCatalogues(const std::string& assetsDir) {
    catalogues.clear();
    const std::string root = assetsDir + "/locale";
    for (const Language& l : LANGUAGES) {
        const std::string file = root + "/" + l.code + "/LC_MESSAGES/" + DOMAIN + ".mo";
        // Read here rather than by Boost so a missing or unreadable file is
        // told apart from a catalogue that simply lacks a message.
        const std::string fallback =
            l.name == std::string_view(DEFAULT_LANGUAGE) ? "; showing message ids" : "; showing English texts";
        std::string bytes;
        if (!ReadTextFile(file, bytes) || bytes.empty()) {
            Log::Warning(file + ": cannot read the " + l.name + " catalogue" + fallback);
            continue;
        }
        // Must come before the facet is created, because the loader relies on the offsets in the
        // file.
        if (std::string fault = MoLayoutFault(bytes); !fault.empty()) {
            Log::Warning(file + ": not a message catalogue (" + fault + ")" + fallback);
            continue;
        }
        boost::locale::gnu_gettext::messages_info info;
        info.language = l.code;
        info.encoding = "UTF-8";
        info.paths.push_back(root);
        info.domains.emplace_back(DOMAIN);
        // Hands Boost the bytes already checked instead of letting it open the file again. The
        // lambda borrows this iteration's buffer, so it must not be called after the iteration
        // ends.
        info.callback = [&bytes](const std::string&, const std::string&) {
            return std::vector<char>(bytes.begin(), bytes.end());
        };
        try {
            auto* facet = boost::locale::gnu_gettext::create_messages_facet<char>(info);
            if (!facet) throw std::runtime_error("no catalogue");
            auto catalogue = std::make_unique<Catalogue>();
            // The new locale takes ownership of the facet. The raw pointer stored next stays valid
            // because the Catalogue keeps that locale beside it.
            catalogue->locale = std::locale(std::locale::classic(), facet);
            catalogue->facet = &std::use_facet<boost::locale::message_format<char>>(catalogue->locale);
            catalogues.emplace(l.name, std::move(catalogue));
        } catch (const std::exception& e) {
            Log::Warning(file + ": not a message catalogue (" + e.what() + ")" + fallback);
        }
    }
    // Raised even when some catalogues failed, since clearing the map may already have changed
    // what Translate returns.
    ++revision;
}

// Starts from English and replaces it only with a known name read from the file, so each failure
// ends in the default plus one warning. An absent file gives English without a warning. Nothing is
// written here; the file is first saved on a later switch.
void Localization::OpenSettings(const std::string& homeDir) {
    settingsPath = homeDir.empty() ? std::string() : homeDir + "/" + FILE_NAME;
    std::string chosen = DEFAULT_LANGUAGE;
    std::string text;
    std::error_code ec;
    if (!settingsPath.empty() && std::filesystem::exists(settingsPath, ec)) {
        DataError error;
        std::optional<nlohmann::json> doc;
        if (!ReadTextFile(settingsPath, text)) error.text = settingsPath + ": cannot read the file";
        else doc = ParseJson(text, settingsPath, error);
        if (doc) {
            auto it = doc->is_object() ? doc->find("language") : doc->end();
            if (!doc->is_object() || it == doc->end() || !it->is_string())
                error.text = settingsPath + ": expected {\"language\": \"<name>\"}";
            else if (!FindLanguage(it->get<std::string>()))
                error.text = settingsPath + ": unknown language \"" + it->get<std::string>() + "\"";
            else chosen = it->get<std::string>();
        }
        if (!error.text.empty()) Log::Warning(error.text + "; using English");
    }
    // The revision moves only on a real change, so restoring the language already in use causes no
    // refresh.
    if (chosen != current) {
        current = chosen;
        ++revision;
    }
}

void Localization::SaveSettings() const {
    if (settingsPath.empty()) return;
    const std::string text = nlohmann::json{{"language", current}}.dump(2) + "\n";
    std::string error;
    if (!ReplaceFile(settingsPath, text, error)) Log::Warning("Cannot save the language: " + error);
}

}  // namespace engine
