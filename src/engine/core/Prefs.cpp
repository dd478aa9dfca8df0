/*
 * Keeps typed key-value preferences in memory and stores them as a JSON file that is replaced
 * whole. Opening parses the file into the map; setters change the map and mark it dirty, and a
 * save turns it back into text. A save runs either on the calling thread or on a writer thread
 * that receives its own copy of the map. The mutex guards only what passes between the two
 * threads, so the map, the dirty flag and the logging stay with the caller. The writer's result is
 * picked up by a later call, which marks the map dirty again after a failure.
 */
#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Data.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// JSON whose floats are parsed and printed as 32-bit floats (strtof and the
// shortest form that reads back as the same float), so values survive a
// save and load bit for bit.
using PrefsJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// These names are part of the file format: ParseEntries and FileText both use them, so a changed
// name makes files already saved fail to load.
constexpr const char* INT_KIND = "int";
constexpr const char* FLOAT_KIND = "float";
constexpr const char* TEXT_KIND = "text";
// JSON has no number for these three values, so they are stored as strings under the float kind.
constexpr const char* NAN_TEXT = "NaN";
constexpr const char* INF_TEXT = "Infinity";
constexpr const char* NEG_INF_TEXT = "-Infinity";
// "<file>.tmp-PID-XXXXXX": the writing process's id, then a unique part.
constexpr const char* TEMP_INFIX = ".tmp-";

// What is wrong with a file and where: "file:line:col" or "file: /Key".
struct LoadFault {
    std::string where;
    std::string message;
};

// Takes the error number as an argument so that callers can save errno before clean-up calls
// overwrite it.
std::string ErrnoText(int err) { return std::strerror(err); }

// JSON pointer of a key ("~" and "/" escaped), for fault positions.
std::string Pointer(const std::string& key, const char* kind = nullptr) {
    // Key "a/b" with kind "int" becomes "/a~1b/int".
    std::string p = "/";
    for (char c : key) {
        if (c == '~') p += "~0";
        else if (c == '/') p += "~1";
        else p += c;
    }
    if (kind) p += std::string("/") + kind;
    return p;
}

using Values = std::map<std::string, std::variant<int32_t, float, std::string>>;

// Stops at the first bad entry, with the entries before it already in out. Callers must discard
// out on failure: Open clears its map, and Load parses into a local one.
bool ParseEntries(const PrefsJson& doc, const std::string& path, Values& out, LoadFault& fault) {
    if (!doc.is_object()) {
        fault = {path + ": top level", "expected an object of preference keys"};
        return false;
    }
    for (const auto& [key, entry] : doc.items()) {
        // Exactly one member is required, so an entry can't name two kinds at once.
        if (!entry.is_object() || entry.size() != 1) {
            fault = {path + ": " + Pointer(key), "expected one of {\"int\": n}, {\"float\": x}, {\"text\": \"...\"}"};
            return false;
        }
        const auto member = entry.begin();
        const std::string& kind = member.key();
        const PrefsJson& v = member.value();
        if (kind == INT_KIND) {
            // Unsigned and signed numbers are tested apart because a huge unsigned value would
            // wrap if read as signed: 18446744073709551615 would turn into -1 and seem to fit. A
            // number with a fraction part, such as 1.0, is neither and is refused.
            bool fits = (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(INT32_MAX)) ||
                        (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= INT32_MIN &&
                         v.get<int64_t>() <= INT32_MAX);
            if (!fits) {
                fault = {path + ": " + Pointer(key, INT_KIND), "not a 32-bit integer"};
                return false;
            }
            out[key] = int32_t(v.get<int64_t>());
        } else if (kind == FLOAT_KIND) {
            // Whole numbers are accepted here too, so {"float": 2} loads as 2.0.
            if (v.is_number()) {
                out[key] = v.get<float>();
            } else if (v.is_string() && v == NAN_TEXT) {
                out[key] = std::numeric_limits<float>::quiet_NaN();
            } else if (v.is_string() && v == INF_TEXT) {
                out[key] = std::numeric_limits<float>::infinity();
            } else if (v.is_string() && v == NEG_INF_TEXT) {
                out[key] = -std::numeric_limits<float>::infinity();
            } else {
                fault = {path + ": " + Pointer(key, FLOAT_KIND), "not a number"};
                return false;
            }
        } else if (kind == TEXT_KIND) {
            if (!v.is_string()) {
                fault = {path + ": " + Pointer(key, TEXT_KIND), "not a text"};
                return false;
            }
            out[key] = v.get<std::string>();
        } else {
            fault = {path + ": " + Pointer(key), "unknown kind \"" + kind + "\" (int, float or text)"};
            return false;
        }
    }
    return true;
}

// The whole file: JSON, then the entries.
bool ParseFile(const std::string& text, const std::string& path, Values& out, LoadFault& fault) {
    // Syntax faults are reported by line and column, and faults in well-formed JSON by key, since
    // the parsed document no longer holds text positions.
    PrefsJson doc;
    JsonFault syntax;
    if (!ParseJsonText(text, doc, syntax)) {
        fault = {path + ":" + LineColumn(text, syntax.offset), "not valid JSON (" + syntax.message + ")"};
        return false;
    }
    return ParseEntries(doc, path, out, fault);
}

// One write call may take only part of the text, so this loops until nothing is left. A call
// interrupted by a signal is repeated; another error ends the loop with errno still set for the
// caller.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

}  // namespace

// Renames path to the first free name and returns that name, or an empty string with error set.
// With suffix ".corrupt" it tries "x.corrupt", then "x.corrupt.1", up to "x.corrupt.999".
std::string MoveAside(const std::string& path, const std::string& suffix, std::string& error) {
    for (int n = 0; n < 1000; ++n) {
        std::string aside = path + suffix + (n ? "." + std::to_string(n) : "");
        std::error_code ec;
        // A rename would silently replace an existing file, so taken names are skipped.
        // symlink_status looks at the link itself, so a link whose target is gone also counts as
        // taken.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        error = ErrnoText(errno);
        return {};
    }
    error = "too many earlier copies";
    return {};
}

// Runs on the writer thread too: it touches nothing but the disk.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
    // The temp file sits beside the target because a rename can't cross file systems. mkostemp
    // overwrites the X's in place, so tmp then holds the real name.
    std::string tmp = path + TEMP_INFIX + std::to_string(::getpid()) + "-XXXXXX";
    // A fresh name each time (O_EXCL): never another copy's file, never a
    // pipe or a link someone left there.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create " + tmp + ": " + ErrnoText(errno);
        return false;
    }
    // Names the first step that failed; null means that everything has worked so far, and later
    // steps run only then.
    const char* step = nullptr;
    if (!WriteAll(fd, text)) step = "cannot write ";
    else if (::fsync(fd) != 0) step = "cannot flush ";
    // Saved now because the close below may change errno. The value matters only if a step has
    // failed.
    int err = errno;
    if (::close(fd) != 0 && !step) {
        step = "cannot close ";
        err = errno;
    }
    // The rename comes after the flush, so the target's name never points to text that is still
    // unwritten. Until then the old file stays untouched.
    if (!step && ::rename(tmp.c_str(), path.c_str()) != 0) {
        step = "cannot replace the file with ";
        err = errno;
    }
    // A failure at any step up to the rename ends here: the temp file is removed and the target
    // keeps its old content.
    if (step) {
        ::unlink(tmp.c_str());
        error = step + tmp + ": " + ErrnoText(err);
        return false;
    }
    // Makes the rename itself durable. Some file systems refuse to sync a
    // folder; the new file is in place either way.
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent folder, which means the current one.
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {

// A temp file left by an interrupted write is never the store: the rename
// had not happened, so the file itself is the last good state. Temp files of
// copies still running are theirs and stay.
void RemoveStaleTempFiles(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove(path + ".tmp", ec);  // the name used before temp names were per process
    fs::path file(path);
    const std::string prefix = file.filename().string() + TEMP_INFIX;
    fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // strtol stops at the dash after the id, so "prefs.tmp-1234-abcdef" yields 1234. A name
        // without digits yields 0 and is left alone.
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it does
        // not; any other error, such as a process of another user, keeps the file.
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove(entry.path(), ec);
    }
}

// One key per line, sorted, so a change shows as a one-line diff.
// Invalid UTF-8 in a text cannot go into JSON; it is saved as U+FFFD.
std::string FileText(const Values& values) {
    auto json = [](const PrefsJson& j) { return j.dump(-1, ' ', false, PrefsJson::error_handler_t::replace); };
    std::string text = "{";
    // The separator goes before each entry and becomes a comma after the first, so no comma trails
    // the last one. A single entry gives a line like "volume": {"float": 0.5} between the braces.
    const char* separator = "\n";
    for (const auto& [key, value] : values) {
        const char* kind = TEXT_KIND;
        PrefsJson v;
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            kind = INT_KIND;
            v = int64_t(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            kind = FLOAT_KIND;
            if (std::isnan(*f)) v = NAN_TEXT;
            else if (std::isinf(*f)) v = *f > 0 ? INF_TEXT : NEG_INF_TEXT;
            else v = *f;
        } else {
            v = std::get<std::string>(value);
        }
        text += separator;
        text += "  " + json(key) + ": {\"" + kind + "\": " + json(v) + "}";
        separator = ",\n";
    }
    // An empty map gives "{}" on one line.
    text += values.empty() ? "}\n" : "\n}\n";
    return text;
}

}  // namespace

// The flag is set under the lock so the writer can't miss it between testing its condition and
// going to sleep. The join lets a queued snapshot reach the disk first, and the last result is
// then reported. Changes not yet handed to a save are not written here.
PreferenceStore::~PreferenceStore() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (writer.joinable()) writer.join();
    ReportWrite();
}

// Waits first, so no write to the old path is pending while the state is reset. An empty path
// gives a store that lives in memory only. A missing file counts as success; false means a file
// was there but could not be used.
bool PreferenceStore::Open(const std::string& filePath) {
    Wait();
    path = filePath;
    values.clear();
    dirty = false;
    saveFailureLogged = false;
    if (path.empty()) return true;
    RemoveStaleTempFiles(path);

    std::string text, error;
    LoadFault fault;
    switch (ReadRegularFile(path, text, error)) {
        case FileRead::Missing: return true;
        case FileRead::Failed: fault = {path, "cannot read preferences (" + error + ")"}; break;
        case FileRead::Ok:
            if (ParseFile(text, path, values, fault)) return true;
            // Parsing may have stored entries before it met the fault.
            values.clear();
            break;
    }
    std::string moveError;
    // Once moved, the damaged file can't be overwritten by the next save.
    std::string aside = MoveAside(path, ".corrupt", moveError);
    Log::Warning(fault.where + ": " + fault.message +
                 (aside.empty() ? "; could not move it aside (" + moveError + ")" : "; moved aside to " + aside) +
                 ", starting with empty preferences");
    return false;
}

// Replaces all values from text, with origin serving only as the name in fault messages. On
// failure the current values stay, because parsing fills a separate map. Loaded values count as
// saved.
bool PreferenceStore::Load(const std::string& text, const std::string& origin, std::string& error) {
    Values loaded;
    LoadFault fault;
    if (!ParseFile(text, origin, loaded, fault)) {
        error = fault.where + ": " + fault.message;
        return false;
    }
    values = std::move(loaded);
    dirty = false;
    return true;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values.count(key) > 0; }

// The getters never convert: a key stored as another kind gives the default, just like a missing
// key.
int32_t PreferenceStore::GetInt(const std::string& key, int32_t defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void PreferenceStore::SetInt(const std::string& key, int32_t value) { Put(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { Put(key, value); }
void PreferenceStore::SetString(const std::string& key, const std::string& value) { Put(key, value); }

// All setters come through here, and storing an equal value leaves the store clean, so it causes
// no disk write. A change of kind counts as a change: int 1 over float 1 is stored.
void PreferenceStore::Put(const std::string& key, Value value) {
    auto it = values.find(key);
    if (it != values.end() && it->second.index() == value.index()) {
        // Floats compare by bits: -0 differs from 0, and NaN equals itself.
        const float* a = std::get_if<float>(&it->second);
        const float* b = std::get_if<float>(&value);
        // The kinds already match, so b is set whenever a is.
        bool same = a ? std::bit_cast<uint32_t>(*a) == std::bit_cast<uint32_t>(*b) : it->second == value;
        if (same) return;
    }
    values[key] = std::move(value);
    dirty = true;
}

// Deleting a key that isn't there leaves the store clean.
void PreferenceStore::DeleteKey(const std::string& key) {
    if (values.erase(key)) dirty = true;
}

void PreferenceStore::DeleteAll() {
    if (values.empty()) return;
    values.clear();
    dirty = true;
}

// Waiting first keeps an older background snapshot from landing on top of this newer file. It also
// picks up a failed background write, which sets dirty again, so the test below sees it.
bool PreferenceStore::Save() {
    Wait();
    if (!dirty) return true;
    if (path.empty()) {
        dirty = false;
        return true;
    }
    std::string error;
    if (!ReplaceFile(path, FileText(values), error)) {
        // Once per failing streak: the runtime retries after every frame.
        if (!saveFailureLogged) Log::Warning(path + ": could not save preferences: " + error);
        saveFailureLogged = true;
        return false;
    }
    saveFailureLogged = false;
    dirty = false;
    return true;
}

// Hands a copy of the values to the writer thread and returns without touching the disk. dirty is
// cleared at the hand-over; if the write fails, ReportWrite sets it again on a later call.
void PreferenceStore::SaveInBackground() {
    ReportWrite();
    if (!dirty) return;
    dirty = false;
    if (path.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // There is one slot: a snapshot the writer hasn't taken yet is replaced by this newer,
        // complete one. The copy lets the caller go on changing values during the write.
        queued.emplace(path, values);
        // The thread starts with the first background save and then serves all later ones. It
        // blocks on the mutex until this scope ends.
        if (!writer.joinable()) writer = std::thread(&PreferenceStore::WriterLoop, this);
    }
    wake.notify_one();
}

void PreferenceStore::Wait() {
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Both are tested because the writer empties the slot before it starts writing.
        idle.wait(lock, [this] { return !queued && !writing; });
    }
    ReportWrite();
}

// Passes the writer's latest result to the calling thread, which alone touches dirty and the
// failure flag. If two writes end between calls, only the second result is seen, which is enough
// since each snapshot is complete.
void PreferenceStore::ReportWrite() {
    std::optional<std::string> error;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!writeDone) return;
        writeDone = false;
        error = std::move(writeError);
        writeError.reset();
    }
    if (!error) {
        // A success ends the failing streak, so the next failure is logged again.
        saveFailureLogged = false;
        return;
    }
    if (!saveFailureLogged) Log::Warning(*error);
    saveFailureLogged = true;
    // The values did not reach the disk: the next save tries again.
    dirty = true;
}

// Holds the lock except during the disk write, so callers can queue the next snapshot meanwhile.
void PreferenceStore::WriterLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return queued || stopping; });
        if (!queued) return;  // stopping, and everything handed over is written
        // Taken out of the slot before unlocking, so that a snapshot queued during the write isn't
        // cleared with this one.
        auto [file, snapshot] = std::move(*queued);
        queued.reset();
        writing = true;
        lock.unlock();
        std::string error;
        bool ok = ReplaceFile(file, FileText(snapshot), error);
        lock.lock();
        writing = false;
        writeDone = true;
        if (ok) writeError.reset();
        else writeError = file + ": could not save preferences: " + error;
        // A waiter tests its condition again on waking, so it keeps waiting if another snapshot
        // was queued meanwhile.
        idle.notify_all();
    }
}

}  // namespace engine
