/*
 * Turns files into JSON documents and JSON values into typed fields, collecting faults as text
 * instead of throwing. A file is read whole, parsed, and any fault's byte offset is converted to a
 * line and column. A PropReader then serves one JSON object: each Read looks its key up through
 * Get, which records the value as read, and either stores a converted value or adds an error.
 * Finish comes last, since it reports as unknown the keys no earlier Read asked for.
 */
#include "engine/core/Data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Tween.h"

namespace engine {

std::string LineColumn(const std::string& text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

// Used once the parser has refused a text for its depth. With maxDepth 2, "[[[1]]]" gives 2, the
// index of the third bracket. Brackets are counted without matching their kinds.
size_t detail::NestingOffset(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character too, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

FileRead ReadRegularFile(const std::string& path, std::string& out, std::string& error) {
    // O_NONBLOCK: opening a named pipe for reading would wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is reported by the result alone; `error` and `out` stay as they were.
        if (errno == ENOENT) return FileRead::Missing;
        error = std::strerror(errno);
        return FileRead::Failed;
    }
    // Checked on the opened file, so nothing can swap the file in between.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return FileRead::Failed;
    }
    // From here on `out` is overwritten, and a read that fails midway leaves the part read so far
    // in it.
    out.clear();
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
        } else if (n == 0) {
            // Zero bytes means end of file; a read interrupted by a signal falls through both
            // branches and is tried again.
            break;
        } else if (errno != EINTR) {
            // The message is taken before close, which may change errno.
            error = std::strerror(errno);
            ::close(fd);
            return FileRead::Failed;
        }
    }
    ::close(fd);
    return FileRead::Ok;
}

bool ReadTextFile(const std::string& path, std::string& out) {
    std::string error;
    return ReadRegularFile(path, out, error) == FileRead::Ok;
}

std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& origin, DataError& error) {
    nlohmann::json doc;
    JsonFault fault;
    if (!ParseJsonText(text, doc, fault)) {
        error.text = origin + ":" + LineColumn(text, fault.offset) + ": " + fault.message;
        return std::nullopt;
    }
    return doc;
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& path, DataError& error) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        error.text = path + ": cannot read the file";
        return std::nullopt;
    }
    return ParseJson(text, path, error);
}

bool JsonFloat(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // Checked while still a double, because converting a value beyond float's range is undefined.
    // The negated comparison also refuses NaN, which compares false with everything.
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

bool JsonInt(const nlohmann::json& v, int& out) {
    // Unsigned values are compared as uint64_t first: read as int64_t, 18446744073709551615 would
    // become -1 and pass the range test below.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) return false;
    } else if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int>::min() ||
               v.get<int64_t>() > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(v.get<int64_t>());
    return true;
}

// The JSON is held by reference and its values are later recognised by address, so it must outlive
// the reader and stay unmodified.
PropReader::PropReader(const nlohmann::json& p, std::string w, const ObjectResolver* r)
    : props(p), where(std::move(w)), resolver(r) {}

bool PropReader::Has(const char* key) const { return props.is_object() && props.contains(std::string_view(key)); }

const nlohmann::json* PropReader::Get(const char* key) {
    if (!props.is_object()) return nullptr;
    auto it = props.find(std::string_view(key));
    if (it == props.end()) return nullptr;
    // The value's address marks its key as read: no copy of the key.
    readValues.push_back(&*it);
    return &*it;
}

void PropReader::Fail(const char* key, const std::string& message) { errors.push_back(where + "." + key + ": " + message); }

// As in the other scalar readers, an absent key leaves the field at its default without an error,
// and a bad value is reported and leaves it unchanged too.
void PropReader::Read(const char* key, float& out) {
    if (auto* v = Get(key)) {
        if (!v->is_number()) Fail(key, "expected a number");
        else if (!JsonFloat(*v, out)) Fail(key, "number out of range");
    }
}

void PropReader::Read(const char* key, int& out) {
    if (auto* v = Get(key)) {
        // Goes by how the number was written: 2.0 parses as a float and is refused.
        if (!v->is_number_integer()) Fail(key, "expected a whole number");
        else if (!JsonInt(*v, out)) Fail(key, "number out of range");
    }
}

void PropReader::Read(const char* key, bool& out) {
    if (auto* v = Get(key)) {
        if (v->is_boolean()) out = v->get<bool>();
        else Fail(key, "expected true or false");
    }
}

void PropReader::Read(const char* key, std::string& out) {
    if (auto* v = Get(key)) {
        if (v->is_string()) out = v->get<std::string>();
        else Fail(key, "expected a text");
    }
}

void PropReader::Read(const char* key, Ease& out) {
    // Without this, an absent key would leave `name` empty and send that to ParseEase.
    if (!Has(key)) return;
    std::string name;
    Read(key, name);
    if (!ParseEase(name, out)) Fail(key, "unknown ease \"" + name + "\"");
}

// From "walkingSpeed, groundCheckR" the first call returns "walkingSpeed" and leaves "
// groundCheckR"; the second finds no comma, takes the rest, trims the space and leaves the list
// empty.
std::string PropReader::NextFieldName(std::string_view& names) {
    const size_t comma = names.find(',');
    std::string_view name = names.substr(0, comma);
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    const size_t first = name.find_first_not_of(" \t\n");
    const size_t last = name.find_last_not_of(" \t\n");
    return first == std::string_view::npos ? std::string() : std::string(name.substr(first, last - first + 1));
}

namespace {
// The size is checked before anything is written, so `out` needs room for maxCount floats. A bad
// element stops it with earlier ones already stored, which is why callers pass a local array;
// slots beyond the list's length keep the caller's defaults.
bool NumberList(const nlohmann::json& v, size_t minCount, size_t maxCount, float* out) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!JsonFloat(v[i], out[i])) return false;
    }
    return true;
}
}  // namespace

void PropReader::Read(const char* key, Vec2& out) {
    if (auto* v = Get(key)) {
        float f[2];
        if (NumberList(*v, 2, 2, f)) out = {f[0], f[1]};
        else Fail(key, "expected [x, y]");
    }
}

void PropReader::Read(const char* key, Vec3& out) {
    if (auto* v = Get(key)) {
        // With two numbers z stays 0.
        float f[3] = {0, 0, 0};
        if (NumberList(*v, 2, 3, f)) out = {f[0], f[1], f[2]};
        else Fail(key, "expected [x, y] or [x, y, z]");
    }
}

void PropReader::Read(const char* key, Color& out) {
    auto* v = Get(key);
    if (!v) return;
    // With three numbers alpha stays 1, opaque.
    float f[4] = {1, 1, 1, 1};
    if (NumberList(*v, 3, 4, f)) {
        out = {f[0], f[1], f[2], f[3]};
        return;
    }
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        // The digits are verified first because stoi throws when it finds no number.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            // For "#ff8000", byte(0) reads "ff" as 255/255 = 1, byte(1) reads "80" as 128/255,
            // about 0.5, and byte(2) is 0.
            auto byte = [&](int i) { return std::stoi(s.substr(1 + i * 2, 2), nullptr, 16) / 255.0f; };
            out = {byte(0), byte(1), byte(2), s.size() == 9 ? byte(3) : 1.0f};
            return;
        }
    }
    Fail(key, "expected [r, g, b, a] or \"#rrggbb\"");
}

void PropReader::Read(const char* key, std::vector<float>& out) {
    auto* v = Get(key);
    if (!v) return;
    std::vector<float> list;
    float f = 0;
    if (v->is_array())
        for (auto& e : *v)
            if (JsonFloat(e, f)) list.push_back(f);
    // Elements that are not floats were left out above, so a shorter list reveals them; the field
    // is replaced only when every element converted.
    if (!v->is_array() || list.size() != v->size()) {
        Fail(key, "expected a list of numbers");
        return;
    }
    out = std::move(list);
}

void PropReader::Read(const char* key, std::vector<std::string>& out) {
    auto* v = Get(key);
    if (!v) return;
    if (!v->is_array() || !std::all_of(v->begin(), v->end(), [](auto& e) { return e.is_string(); })) {
        Fail(key, "expected a list of texts");
        return;
    }
    out.clear();
    for (auto& e : *v) out.push_back(e.get<std::string>());
}

void PropReader::Read(const char* key, Ref<SceneObject>& out) {
    auto* v = Get(key);
    if (!v) return;
    // An explicit null clears the reference, whereas an absent key keeps it.
    if (v->is_null()) {
        out.Reset();
        return;
    }
    if (!v->is_string()) {
        Fail(key, "expected the path of an object");
        return;
    }
    SceneObject* o = resolver ? resolver->Resolve(v->get<std::string>()) : nullptr;
    if (!o) Fail(key, "no object \"" + v->get<std::string>() + "\"");
    // Assigned even after a failed lookup, from a null pointer, so the previous target is not
    // kept.
    out = Ref<SceneObject>(o);
}

void PropReader::Read(const char* key, std::vector<Ref<SceneObject>>& out) {
    auto* v = Get(key);
    if (!v) return;
    if (!v->is_array()) {
        Fail(key, "expected a list of object paths");
        return;
    }
    out.clear();
    for (auto& e : *v) {
        // Null is a fault inside a list, unlike for a single reference. Unresolved entries are
        // reported and dropped, so later ones move up an index.
        SceneObject* o = (e.is_string() && resolver) ? resolver->Resolve(e.get<std::string>()) : nullptr;
        if (!o) {
            Fail(key, "no object " + e.dump());
            continue;
        }
        out.emplace_back(o);
    }
}

// Hands over the collected errors by moving them out, so it is meant to be called once, after the
// last Read.
std::vector<std::string> PropReader::Finish() {
    if (props.is_object()) {
        for (auto& [k, v] : props.items()) {
            // These two keys are accepted even when no Read asked for them.
            if (k == "type" || k == "enabled") continue;
            // Compares addresses: `v` refers to the element inside `props`, the same one Get
            // recorded.
            if (std::find(readValues.begin(), readValues.end(), &v) == readValues.end())
                errors.push_back(where + ": unknown property \"" + k + "\"");
        }
    }
    return std::move(errors);
}

}  // namespace engine
