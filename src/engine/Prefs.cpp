/*
 * Stores preferences as typed values in memory and keeps them in a JSON file. Open replaces the
 * whole state: it reads the file, checks each entry and adopts the values only if all are valid;
 * otherwise it moves the file aside and starts empty. Getters and setters then work on the map
 * alone, with setters marking it dirty on a real change. Save writes a dirty map through
 * ReplaceFile, and the dirty mark goes only once that succeeds. With an empty path the store lives
 * in memory only.
 */
#include "engine/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace engine {

namespace {

// JSON whose floats are parsed and printed as 32-bit floats (strtof and the
// shortest form that reads back as the same float), so values survive a
// save and load bit for bit.
using PrefsJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// These words are the file format: Save writes them and ParseEntries matches them, so changing one
// makes existing files fail to load.
constexpr const char* INT_KIND = "int";
constexpr const char* FLOAT_KIND = "float";
constexpr const char* TEXT_KIND = "text";
constexpr const char* NAN_TEXT = "NaN";
constexpr const char* INF_TEXT = "Infinity";
constexpr const char* NEG_INF_TEXT = "-Infinity";

// What is wrong with a file and where: "file:line:col" or "file: /Key".
struct LoadFault {
    std::string where;
    std::string message;
};

std::string ErrnoText(int err) { return std::strerror(err); }

enum class ReadResult { Ok, Missing, Failed };

// Missing is kept apart from Failed because Open treats an absent file as an empty store, but any
// other failure as a fault to report.
ReadResult ReadWholeFile(const std::string& path, std::string& out, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        error = ErrnoText(errno);
        return ReadResult::Failed;
    }
    struct stat st {};
    // Opening a folder for reading succeeds on POSIX systems, so the kind of file is checked
    // before the first read.
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return ReadResult::Failed;
    }
    out.clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
        } else if (n == 0) {
            // Zero bytes means end of file. A read interrupted by a signal (EINTR) falls through
            // every branch and is tried again.
            break;
        } else if (errno != EINTR) {
            error = ErrnoText(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// JSON pointer of a key ("~" and "/" escaped), for fault positions.
std::string Pointer(const std::string& key, const char* kind = nullptr) {
    // Key "a/b~c" with kind "int" gives "/a~1b~0c/int".
    std::string p = "/";
    for (char c : key) {
        if (c == '~')
            p += "~0";
        else if (c == '/')
            p += "~1";
        else
            p += c;
    }
    if (kind) p += std::string("/") + kind;
    return p;
}

// "file:line:col" and the parser's message without its prefix and without
// the echo of the bytes it read (they can be anything).
LoadFault SyntaxFault(const std::string& path, const PrefsJson::parse_error& e) {
    std::string what = e.what();
    int line = 0, col = 0;
    size_t at = what.find("at line ");
    if (at == std::string::npos || std::sscanf(what.c_str() + at, "at line %d, column %d", &line, &col) != 2) {
        line = 1;
        col = int(e.byte);
    }
    std::string detail = what;
    if (size_t colon = what.find(": ", at == std::string::npos ? 0 : at); colon != std::string::npos)
        detail = what.substr(colon + 2);
    if (size_t echo = detail.find("; last read"); echo != std::string::npos) detail.resize(echo);
    return {path + ":" + std::to_string(line) + ":" + std::to_string(col), "not valid JSON (" + detail + ")"};
}

using Values = std::map<std::string, std::variant<int32_t, float, std::string>>;

// Fills `out` entry by entry and stops at the first fault, so after false it may hold part of the
// file. Open therefore passes a local map.
bool ParseEntries(const PrefsJson& doc, const std::string& path, Values& out, LoadFault& fault) {
    if (!doc.is_object()) {
        fault = {path + ": top level", "expected an object of preference keys"};
        return false;
    }
    for (const auto& [key, entry] : doc.items()) {
        // Exactly one member per entry, so begin() exists and the kind is never ambiguous.
        if (!entry.is_object() || entry.size() != 1) {
            fault = {path + ": " + Pointer(key),
                     "expected one of {\"int\": n}, {\"float\": x}, {\"text\": \"...\"}"};
            return false;
        }
        const auto member = entry.begin();
        const std::string& kind = member.key();
        const PrefsJson& v = member.value();
        if (kind == INT_KIND) {
            // The parser stores non-negative whole numbers as unsigned and negative ones as
            // signed, and is_number_integer is true for both. Each form is therefore compared in
            // its own type: 2147483648 is refused, -2147483648 is accepted, and 3.0 is refused
            // because it is a float.
            bool fits = (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(INT32_MAX)) ||
                        (v.is_number_integer() && !v.is_number_unsigned() &&
                         v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX);
            if (!fits) {
                fault = {path + ": " + Pointer(key, INT_KIND), "not a 32-bit integer"};
                return false;
            }
            out[key] = int32_t(v.get<int64_t>());
        } else if (kind == FLOAT_KIND) {
            // Whole numbers count too, so {"float": 2} loads as 2.0. The three texts below stand
            // for values JSON has no number for.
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

// Renames the file to the first free "<file>.corrupt[.N]"; empty on failure.
std::string MoveAside(const std::string& path, std::string& error) {
    for (int n = 0; n < 1000; ++n) {
        // The names tried are ".corrupt", ".corrupt.1" and so on up to ".corrupt.999".
        std::string aside = path + ".corrupt" + (n ? "." + std::to_string(n) : "");
        std::error_code ec;
        // symlink_status does not follow links, so even a dangling link counts as taken; rename
        // would silently replace it.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        error = ErrnoText(errno);
        return {};
    }
    error = "too many earlier copies";
    return {};
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    // write may take fewer bytes than offered: if 4 of 10 are written, the pointer moves on by 4
    // and the loop goes round for the other 6.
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

// Temp file in the same folder, fsync, rename over the old file, fsync the
// folder: at every instant the file on disk is the old or the new one.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
    // The temp file has to be in the same folder because rename cannot cross file systems. Open
    // removes a leftover under this same name, so the two suffixes must match.
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + tmp + ": " + ErrnoText(errno);
        return false;
    }
    // Names the first step that failed; later steps run only while it is null.
    const char* step = nullptr;
    if (!WriteAll(fd, text))
        step = "cannot write ";
    else if (::fsync(fd) != 0)
        step = "cannot flush ";
    // Saved at once, because close may overwrite errno. The value matters only when `step` is set.
    int err = errno;
    // close comes first in the condition so that it runs even after a failed write, while its own
    // error is kept only if nothing failed earlier.
    if (::close(fd) != 0 && !step) {
        step = "cannot close ";
        err = errno;
    }
    if (!step && ::rename(tmp.c_str(), path.c_str()) != 0) {
        step = "cannot replace the file with ";
        err = errno;
    }
    // Any failure up to and including the rename ends here: the temp file is deleted and the old
    // file has not been touched.
    if (step) {
        ::unlink(tmp.c_str());
        error = step + tmp + ": " + ErrnoText(err);
        return false;
    }
    // Makes the rename itself durable. Some file systems refuse to sync a
    // folder; the new file is in place either way.
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Returns true when the file was loaded, does not exist or no path was given, and false when a
// file was there but could not be used. Unsaved changes from an earlier Open are dropped.
bool PreferenceStore::Open(const std::string& filePath) {
    path = filePath;
    values.clear();
    dirty = false;
    saveFailureLogged = false;
    if (path.empty()) return true;

    // A temp file left by an interrupted write is never the store: the
    // rename had not happened, so the file itself is the last good state.
    std::error_code ec;
    std::filesystem::remove(path + ".tmp", ec);

    std::string text, error;
    LoadFault fault;
    switch (ReadWholeFile(path, text, error)) {
        case ReadResult::Missing: return true;
        case ReadResult::Failed: fault = {path, "cannot read preferences (" + error + ")"}; break;
        case ReadResult::Ok:
            try {
                PrefsJson doc = PrefsJson::parse(text);
                // Entries go into a local map first, so a fault halfway through leaves `values`
                // empty rather than partly filled.
                Values loaded;
                if (ParseEntries(doc, path, loaded, fault)) {
                    values = std::move(loaded);
                    return true;
                }
            } catch (const PrefsJson::parse_error& e) {
                fault = SyntaxFault(path, e);
            } catch (const PrefsJson::exception& e) {
                // Reached by faults that are not syntax errors, such as the number 1e39, which is
                // too large for a 32-bit float.
                fault = {path, std::string("not a preference file (") + e.what() + ")"};
            }
            break;
    }
    std::string moveError;
    // Without this the next successful Save would rename its new file over the faulty one and its
    // contents would be lost.
    std::string aside = MoveAside(path, moveError);
    Log::Warning(fault.where + ": " + fault.message +
                 (aside.empty() ? "; could not move it aside (" + moveError + ")" : "; moved aside to " + aside) +
                 ", starting with empty preferences");
    return false;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values.count(key) > 0; }

// The stored kind must match; nothing is converted. After SetInt("x", 5), GetFloat("x", 1) returns
// 1. The other getters follow the same rule.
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

// Writing an equal value of the same kind leaves the store clean, so Save has nothing to do. A
// change of kind always counts as a change: int 1 replaced by float 1 is stored and marks the
// store dirty.
void PreferenceStore::Put(const std::string& key, Value value) {
    auto it = values.find(key);
    if (it != values.end() && it->second.index() == value.index()) {
        // Floats compare by bits: -0 differs from 0, and NaN equals itself.
        const float* a = std::get_if<float>(&it->second);
        const float* b = std::get_if<float>(&value);
        bool same = a ? std::bit_cast<uint32_t>(*a) == std::bit_cast<uint32_t>(*b) : it->second == value;
        if (same) return;
    }
    values[key] = std::move(value);
    dirty = true;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    // erase returns how many entries it removed, so deleting an absent key does not mark the store
    // dirty.
    if (values.erase(key)) dirty = true;
}

void PreferenceStore::DeleteAll() {
    if (values.empty()) return;
    values.clear();
    dirty = true;
}

// Returns true without touching the disk when nothing has changed. After a failed write the dirty
// mark stays, so the next call tries again.
bool PreferenceStore::Save() {
    if (!dirty) return true;
    if (path.empty()) {
        dirty = false;
        return true;
    }
    // One key per line, sorted, so a change shows as a one-line diff.
    // Invalid UTF-8 in a text cannot go into JSON; it is saved as U+FFFD.
    auto json = [](const PrefsJson& j) { return j.dump(-1, ' ', false, PrefsJson::error_handler_t::replace); };
    std::string text = "{";
    // The separator goes before each entry and gains its comma after the first one, so no comma
    // trails the last, which JSON would reject.
    const char* separator = "\n";
    for (const auto& [key, value] : values) {
        const char* kind = TEXT_KIND;
        PrefsJson v;
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            kind = INT_KIND;
            v = int64_t(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            kind = FLOAT_KIND;
            // Non-finite floats are written as texts; the JSON library would print them as null,
            // which ParseEntries refuses.
            if (std::isnan(*f))
                v = NAN_TEXT;
            else if (std::isinf(*f))
                v = *f > 0 ? INF_TEXT : NEG_INF_TEXT;
            else
                v = *f;
        } else {
            v = std::get<std::string>(value);
        }
        text += separator;
        text += "  " + json(key) + ": {\"" + kind + "\": " + json(v) + "}";
        separator = ",\n";
    }
    // An empty store becomes "{}", which loads again as an empty object.
    text += values.empty() ? "}\n" : "\n}\n";
    std::string error;
    if (!ReplaceFile(path, text, error)) {
        // Once per failing streak: the runtime retries after every change.
        if (!saveFailureLogged) Log::Warning(path + ": could not save preferences: " + error);
        saveFailureLogged = true;
        return false;
    }
    // Cleared on success, so a later failure is logged again.
    saveFailureLogged = false;
    dirty = false;
    return true;
}

}  // namespace engine
