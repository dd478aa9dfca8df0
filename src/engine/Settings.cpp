/*
 * Builds the best-time server settings from a JSON file in the home folder, then lets environment
 * variables replace the server and the secret. Load reads and merges the two; Current calls it on
 * first use and keeps the result in a shared static, which Replace overwrites. The file is taken
 * whole or not at all: one unknown key or non-text value discards its other values too.
 */
#include "engine/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Data.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

namespace {

// The file's values, or nothing (with one log line) when it is unusable.
// NOTE: the parser's own messages quote the text around the fault, which
// may be the secret, so only the position is logged.
std::optional<Settings> ReadFile(const std::string& path) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        Log::Warning(path + ": cannot read the file; no best-time server");
        return std::nullopt;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1, so byte 5 is passed on as offset 4; the test keeps a 0
        // from wrapping round to a huge offset.
        Log::Warning(path + ":" + LineColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON; no best-time server");
        return std::nullopt;
    }
    if (!doc.is_object()) {
        Log::Warning(path + ": expected an object; no best-time server");
        return std::nullopt;
    }
    Settings settings;
    for (const auto& [key, value] : doc.items()) {
        std::string* target = key == "server"    ? &settings.server
                              : key == "secret"  ? &settings.secret
                              : key == "website" ? &settings.website
                              : key == "profile" ? &settings.profile
                              : key == "email"   ? &settings.email
                                                 : nullptr;
        if (!target) {
            Log::Warning(path + ": unknown key \"" + key + "\"; no best-time server");
            return std::nullopt;
        }
        if (!value.is_string()) {
            Log::Warning(path + ": " + key + ": expected a text; no best-time server");
            return std::nullopt;
        }
        *target = value.get<std::string>();
    }
    return settings;
}

// An unset or empty variable leaves the value alone, so the environment can replace a setting but
// not blank it.
void Override(std::string& value, const char* variable) {
    const char* text = std::getenv(variable);
    if (text && *text) value = text;
}

std::optional<Settings>& Cached() {
    static std::optional<Settings> settings;
    return settings;
}

}  // namespace

Settings Settings::Load(const std::string& homeDir) {
    Settings settings;
    if (!homeDir.empty()) {
        const std::string path = homeDir + "/" + FILE_NAME;
        // With an error code, exists gives false instead of throwing. An absent file is a normal
        // case and logs nothing.
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            if (auto fromFile = ReadFile(path)) settings = std::move(*fromFile);
        }
    }
    Override(settings.server, SERVER_VARIABLE);
    Override(settings.secret, SECRET_VARIABLE);
    // The request paths start with "/".
    while (!settings.server.empty() && settings.server.back() == '/') settings.server.pop_back();
    // True when just one of the two is set. The half-set pair is still returned as it is.
    if (settings.server.empty() != settings.secret.empty()) {
        Log::Warning(settings.server.empty() ? "Best-time secret set but no server; playing offline"
                                             : "Best-time server set but no secret; playing offline");
    }
    return settings;
}

// The reference stays bound to the cached object, so a later Replace changes the values seen
// through it.
const Settings& Settings::Current() {
    auto& cached = Cached();
    if (!cached) {
        const Runtime* runtime = Runtime::Current();
        cached = Load(runtime ? runtime->HomeDir() : std::string());
    }
    return *cached;
}

void Settings::Replace(Settings settings) { Cached() = std::move(settings); }

}  // namespace engine
