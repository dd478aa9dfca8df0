/*
 * Finds out which best-time server to use and the secret for it. Load starts from the defaults,
 * lets ReadFile put a parsed settings.json over them, then lets the two environment variables
 * override server and secret. Current keeps the result in one cached value, which Replace
 * overwrites, so both work on the same state.
 */
#include "engine/net/Settings.h"

#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {

// The file's values, or nothing (with one log line) when it is unusable.
std::optional<Settings> ReadFile(const std::string& path) {
    std::string text, error;
    switch (ReadRegularFile(path, text, error)) {
        case FileRead::Missing: return std::nullopt;
        case FileRead::Failed:
            Log::Warning(path + ": cannot read the file (" + error + "); no best-time server");
            return std::nullopt;
        case FileRead::Ok: break;
    }
    Settings settings;
    if (!Settings::Parse(text, path, settings, error)) {
        Log::Warning(error + "; no best-time server");
        return std::nullopt;
    }
    return settings;
}

// An empty variable counts as unset, so setting one to nothing cannot blank out a value from the
// file.
void Override(std::string& value, const char* variable) {
    const char* text = std::getenv(variable);
    if (text && *text) value = text;
}

// Empty until Current or Replace first fills it.
std::optional<Settings>& Cached() {
    static std::optional<Settings> settings;
    return settings;
}

}  // namespace

// NOTE: the parser's own messages quote the text around the fault, which
// may be the secret, so only the position and the kind of fault are given.
bool Settings::Parse(const std::string& text, const std::string& path, Settings& out, std::string& error) {
    nlohmann::json doc;
    JsonFault fault;
    if (!ParseJsonText(text, doc, fault)) {
        const char* what = fault.kind == JsonFault::Kind::NumberRange ? "number out of range"
                           : fault.kind == JsonFault::Kind::Depth     ? "nested too deeply"
                                                                      : "not valid JSON";
        error = path + ":" + LineColumn(text, fault.offset) + ": " + what;
        return false;
    }
    if (!doc.is_object()) {
        error = path + ": expected an object";
        return false;
    }
    // Filled apart from out, so a fault in a later key leaves the caller's settings untouched.
    // Keys the object leaves out keep their defaults.
    Settings settings;
    for (const auto& [key, value] : doc.items()) {
        std::string* target = key == "server"    ? &settings.server
                              : key == "secret"  ? &settings.secret
                              : key == "website" ? &settings.website
                              : key == "profile" ? &settings.profile
                              : key == "email"   ? &settings.email
                                                 : nullptr;
        if (!target) {
            error = path + ": unknown key \"" + key + "\"";
            return false;
        }
        if (!value.is_string()) {
            error = path + ": " + key + ": expected a text";
            return false;
        }
        *target = value.get<std::string>();
    }
    out = std::move(settings);
    return true;
}

Settings Settings::Load(const std::string& homeDir) {
    Settings settings;
    if (!homeDir.empty()) {
        if (auto fromFile = ReadFile(homeDir + "/" + FILE_NAME)) settings = std::move(*fromFile);
    }
    Override(settings.server, SERVER_VARIABLE);
    Override(settings.secret, SECRET_VARIABLE);
    // The request paths start with "/".
    while (!settings.server.empty() && settings.server.back() == '/') settings.server.pop_back();
    // Exactly one of the two being empty points to a half-done setup, so it is logged; having
    // neither is the plain offline case and stays silent.
    if (settings.server.empty() != settings.secret.empty()) {
        Log::Warning(settings.server.empty() ? "Best-time secret set but no server; playing offline"
                                             : "Best-time server set but no secret; playing offline");
    }
    return settings;
}

// The first call fixes the values: without a running Runtime the home folder is empty, the file is
// skipped and only the environment is put over the defaults. If Replace came earlier, nothing is
// loaded here. The returned reference shows the new values after a later Replace.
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
