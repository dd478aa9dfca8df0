#pragma once
// The game's texts in the player's language.
//
// Each language is a gettext catalogue compiled from data/locale/<code>.po
// into <assets>/locale/<code>/LC_MESSAGES/blockfall.mo at build time. Message
// ids are stable keys ("hud.pause.title"), so English is a catalogue like the
// others. A text asked for in the current language falls back to English, and
// English to the id itself, so a missing text is visible but never empty.
//
// Texts may hold "{NAME}" placeholders that the caller fills with token
// values (the level number, a time).
//
// The chosen language lives in the facility's own file, "language.json" in
// the per-user folder ({"language": "German"}), not among the preferences.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Localization {
public:
    static constexpr const char* FILE_NAME = "language.json";
    static constexpr const char* DOMAIN = "blockfall";
    static constexpr const char* DEFAULT_LANGUAGE = "English";
    // A language's own name for itself is the message this prefix plus its
    // name ("language.German" is "Deutsch" in every catalogue).
    static constexpr const char* LANGUAGE_MESSAGE_PREFIX = "language.";

    static Localization& Instance();
    // In menu order, each as the player reads it in the list.
    static const std::vector<std::string>& LanguageNames();  // "English","German","French","Ukrainian","Russian"

    const std::string& CurrentLanguage() const;
    // False and unchanged for an unknown name.
    bool SetCurrentLanguage(std::string_view name);
    // The text in the current language; English when missing, else the id.
    std::string Translate(std::string_view message) const;
    // Translate, then replace each "{NAME}" with tokens[NAME]; a placeholder
    // without a token stays as written so the gap shows.
    std::string Translate(std::string_view message, const std::map<std::string, std::string, std::less<>>& tokens) const;
    // Changes on every language switch (text labels poll it).
    uint64_t Revision() const;

    // Loads the catalogues of every language from assetsDir/locale. A
    // catalogue that cannot be read is logged once; its language then shows
    // English texts.
    void LoadCatalogues(const std::string& assetsDir);
    // Restores the language from homeDir/language.json (English when the
    // file is absent, bad or names an unknown language) and keeps saving
    // there on every switch. An empty homeDir keeps the choice in memory.
    void OpenSettings(const std::string& homeDir);

    // The two-letter catalogue code of a language name ("German" -> "de"),
    // empty for an unknown name.
    static std::string_view CodeOf(std::string_view name);

private:
    struct Catalogue;
    Localization();
    ~Localization();
    // The text of `message` in the catalogue of `language`, or null.
    const char* Lookup(std::string_view language, std::string_view message) const;
    void SaveSettings() const;

    std::string current = DEFAULT_LANGUAGE;
    std::string settingsPath;  // empty: the choice is kept in memory
    uint64_t revision = 1;
    // By language name; a language without a readable catalogue has none.
    std::map<std::string, std::unique_ptr<Catalogue>, std::less<>> catalogues;
};

}  // namespace engine
