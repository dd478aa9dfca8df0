#pragma once
// The preference store: what the game remembers between runs, as values of
// three kinds (32-bit int, 32-bit float, text) by text key. A key holds one
// kind at a time; reading it as another kind gives the default.
//
// Backing: one JSON file a person can read and diff, sorted by key:
//   {
//     "MaxLevel": {"int": 12},
//     "PersonalBest_3": {"float": 12.34},
//     "PlayerName": {"text": "Ann Lee"}
//   }
// Floats are written in their shortest exact form and read back bit for bit;
// NaN and infinities are written as the texts "NaN", "Infinity", "-Infinity".
//
// Writes go to "<file>.tmp" in the same folder, are flushed to disk and then
// renamed over the file, so a crash or power cut at any moment leaves either
// the old or the new file, never a broken one. A file that cannot be read is
// logged once, moved aside to "<file>.corrupt" (then ".corrupt.1", ... so
// earlier ones are kept) and the store starts empty.
//
// Changes are kept in memory at once; the runtime calls Save() (after frames
// that changed something, and at quit), which touches the disk only when
// something changed since the last save.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

class PreferenceStore {
public:
    // Loads the file at `path`, replacing what the store held; an empty path
    // keeps the store in memory only (headless runs, tests). A missing file is
    // an empty store. Returns false when the file was unreadable or corrupt.
    bool Open(const std::string& path);
    const std::string& Path() const { return path; }

    bool HasKey(const std::string& key) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    // Setting a key that holds another kind replaces it.
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the file if anything changed since the last save or load. On a
    // failure (logged) the previous file stays as it was and the next Save
    // tries again. Without a file there is nothing to write.
    bool Save();
    bool HasUnsavedChanges() const { return dirty; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    void Put(const std::string& key, Value value);

    std::map<std::string, Value> values;
    std::string path;
    bool dirty = false;
    bool saveFailureLogged = false;
};

// Writes `text` to "<path>.tmp", flushes it and renames it over `path`: at
// every instant the file is the old or the new one. False with `error` set.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error);

// The store of the running game (defined by the runtime, which picks the
// per-user folder).
PreferenceStore& Prefs();

}  // namespace engine
