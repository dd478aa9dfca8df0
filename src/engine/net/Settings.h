#pragma once
// Where the best-time server is and the secret the game shares with it.
//
// Read from "settings.json" in the per-user folder, a JSON object with
// optional text keys:
//   {"server": "http://127.0.0.1:8080", "secret": "...",
//    "website": "https://...", "profile": "https://...", "email": "a@b.c"}
// The last three are the maker's links on the info screen; they have
// defaults here.
// The environment variables BLOCKFALL_SERVER and BLOCKFALL_SECRET, when set
// and not empty, take precedence over the file. Nothing is compiled in: with
// no server (or no secret) the game stays offline and sends no request.
//
// The secret is never written to the log, not even in part: errors in the
// file name only its line and column.
#include <string>

namespace engine {

class Settings {
public:
    static constexpr const char* FILE_NAME = "settings.json";
    static constexpr const char* SERVER_VARIABLE = "BLOCKFALL_SERVER";
    static constexpr const char* SECRET_VARIABLE = "BLOCKFALL_SECRET";

    // Scheme, host and any leading folder, without a trailing "/".
    std::string server;
    std::string secret;
    std::string website = "https://blockfall.example.org/";
    std::string profile = "https://mastodon.example.org/@blockfall";
    std::string email = "hello@blockfall.example.org";

    // Both a server and a secret: requests can be made.
    bool HasServer() const { return !server.empty() && !secret.empty(); }

    // homeDir/settings.json (skipped when homeDir is empty or the file is
    // missing), then the environment over it. A file that is not a JSON
    // object of text values is logged in one line and ignored as a whole.
    static Settings Load(const std::string& homeDir);
    // The file's text alone: false with one line (file and position, never
    // the text) when it is not a JSON object of the two text keys.
    static bool Parse(const std::string& text, const std::string& path, Settings& out, std::string& error);

    // The settings of this run, loaded on first use from the running
    // engine's per-user folder and the environment.
    static const Settings& Current();
    // Replaces them for the rest of the run (tests point the game at their
    // own server this way).
    static void Replace(Settings settings);
};

}  // namespace engine
