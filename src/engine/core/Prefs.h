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
// Writes go to a temporary file of this process in the same folder
// ("<file>.tmp-PID-XXXXXX", so two running copies never share one), are
// flushed to disk and then renamed over the file, so a crash or power cut at
// any moment leaves either the old or the new file, never a broken one. A
// file that cannot be read (a folder or a named pipe in its place included)
// is logged once, moved aside to "<file>.corrupt" (then ".corrupt.1", ...
// so earlier ones are kept) and the store starts empty.
//
// Changes are kept in memory at once, so every read sees every write. The
// runtime calls SaveInBackground() after each frame: when something changed,
// a copy of the values goes to the store's writer thread, which writes the
// file off the frame (the flush to disk takes tens of milliseconds); copies
// handed over while it writes replace each other, so only the newest is
// written next. Save() writes and waits (at quit, and for tests), and
// opening a file waits for the writer first.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace engine {

class PreferenceStore {
public:
    PreferenceStore() = default;
    // Waits for the writer: a save handed over is on disk before the store goes.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Loads the file at `path`, replacing what the store held; an empty path
    // keeps the store in memory only (headless runs, tests). A missing file is
    // an empty store. Returns false when the file was unreadable or corrupt.
    bool Open(const std::string& path);
    const std::string& Path() const { return path; }
    // Replaces the values from a file's text (`origin` names it in `error`,
    // one line with the position of the fault); the store's file is untouched.
    bool Load(const std::string& text, const std::string& origin, std::string& error);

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

    // Writes the file now if anything changed since the last save or load,
    // after any background write. On a failure (logged) the previous file
    // stays as it was and the next save tries again. Without a file there is
    // nothing to write.
    bool Save();
    // The same off the calling thread: hands a copy of the values to the
    // writer and returns. A failure is logged by a later call on this thread.
    void SaveInBackground();
    bool HasUnsavedChanges() const { return dirty; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    using Values = std::map<std::string, Value>;
    void Put(const std::string& key, Value value);
    // Waits until the writer is idle; then logs what it reported.
    void Wait();
    void ReportWrite();
    void WriterLoop();

    Values values;
    std::string path;
    bool dirty = false;
    bool saveFailureLogged = false;

    // Shared with the writer thread, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::optional<std::pair<std::string, Values>> queued;  // file and values to write next
    bool writing = false;
    bool stopping = false;
    std::optional<std::string> writeError;  // last write's fault, until reported
    bool writeDone = false;                 // a write finished since the last report
    std::thread writer;                     // started by the first background save
};

// Writes `text` to a temp file of this process beside `path`
// ("<path>.tmp-PID-XXXXXX", a fresh name each time), flushes it and renames
// it over `path`: at every instant the file is the old or the new one, and
// two running copies never write into one temp file. False with `error` set.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error);

// Renames the file to the first free "<path><suffix>[.N]", keeping what it
// held for a person to look at; the new name, or empty with `error` set.
std::string MoveAside(const std::string& path, const std::string& suffix, std::string& error);

// The store of the running game (defined by the runtime, which picks the
// per-user folder).
PreferenceStore& Prefs();

}  // namespace engine
