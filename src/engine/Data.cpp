/*
 * Turns JSON text into component fields and gathers what is wrong with it as readable messages.
 * ReadJsonFile loads a file and hands it to ParseJson, which gives nullopt and a located error
 * when the syntax is bad. A PropReader then serves one JSON object: a Read overload looks its key
 * up through Get, which records it, and adds an error if the value has the wrong type. Finish must
 * come last, because it reports the keys that were not asked for.
 */
#include "engine/Data.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

}  // namespace

// Line and column start at 1, and columns count bytes, so a two-byte UTF-8 letter moves the column
// by two. With "ab", a newline and "cd", offset 4 gives 2:2. An offset past the end stops at the
// end.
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

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 3, column 5: ";
// keep only the part after the location.
std::string ShortParseMessage(const std::string& what) {
    auto pos = what.find(": ");
    std::string rest = pos == std::string::npos ? what : what.substr(pos + 2);
    // 35 is the length of the prefix being matched, so the two must change together.
    if (rest.rfind("syntax error while parsing value - ", 0) == 0) rest = rest.substr(35);
    return rest;
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& out) {
    // Binary mode keeps line endings as they are in the file, so parser offsets match its bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& origin, DataError& error) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1 and LineColumn from 0, so byte 5 becomes offset 4; the
        // test keeps 0 from wrapping round.
        size_t at = e.byte > 0 ? e.byte - 1 : 0;
        error.text = origin + ":" + LineColumn(text, at) + ": " + ShortParseMessage(e.what());
        return std::nullopt;
    }
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& path, DataError& error) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        error.text = path + ": cannot read the file";
        return std::nullopt;
    }
    return ParseJson(text, path, error);
}

PropReader::PropReader(const nlohmann::json& p, std::string w, const ObjectResolver* r)
    : props(p), where(std::move(w)), resolver(r) {}

// Props that are not an object count as having no keys, so the fields keep their defaults.
bool PropReader::Has(const char* key) const { return props.is_object() && props.contains(key); }

const nlohmann::json* PropReader::Get(const char* key) {
    if (!Has(key)) return nullptr;
    // Recorded before the type is checked, so a value of the wrong type is not reported a second
    // time as an unknown property.
    readKeys.emplace_back(key);
    return &props.at(key);
}

void PropReader::Fail(const char* key, const std::string& message) {
    errors.push_back(where + "." + key + ": " + message);
}

void PropReader::Read(const char* key, float& out) {
    if (auto* v = Get(key)) {
        if (v->is_number()) out = v->get<float>();
        else Fail(key, "expected a number");
    }
}

void PropReader::Read(const char* key, int& out) {
    if (auto* v = Get(key)) {
        // A number written as 2.0 is a float to the parser and is refused here.
        if (v->is_number_integer()) out = v->get<int>();
        else Fail(key, "expected a whole number");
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

namespace {
// May have written some numbers before it returns false, so callers pass a local array and use it
// only on success. The array must hold at least maxCount floats.
bool NumberList(const nlohmann::json& v, size_t minCount, size_t maxCount, float* out) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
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
        // With only two numbers given, z stays 0.
        float f[3] = {0, 0, 0};
        if (NumberList(*v, 2, 3, f)) out = {f[0], f[1], f[2]};
        else Fail(key, "expected [x, y] or [x, y, z]");
    }
}

void PropReader::Read(const char* key, Color& out) {
    auto* v = Get(key);
    if (!v) return;
    // Alpha stays 1 when the list has three numbers.
    float f[4] = {1, 1, 1, 1};
    if (NumberList(*v, 3, 4, f)) {
        out = {f[0], f[1], f[2], f[3]};
        return;
    }
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            // Takes the i-th pair of hex digits after the '#': in "#ff8000", byte(1) reads "80",
            // which is 128 / 255 or about 0.5.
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
    // The whole list is checked before out is cleared, so one bad element leaves the default list
    // intact.
    if (!v->is_array() || !std::all_of(v->begin(), v->end(), [](auto& e) { return e.is_number(); })) {
        Fail(key, "expected a list of numbers");
        return;
    }
    out.clear();
    for (auto& e : *v) out.push_back(e.get<float>());
}

void PropReader::Read(const char* key, std::vector<std::string>& out) {
    auto* v = Get(key);
    if (!v) return;
    if (!v->is_array() || !std::all_of(v->begin(), v->end(), [](auto& e) { return e.is_string(); })) {
        Fail(key, "expected a list of texts");
        return;
    }
    // The data replaces the default list rather than adding to it; an empty list leaves it empty.
    out.clear();
    for (auto& e : *v) out.push_back(e.get<std::string>());
}

void PropReader::Read(const char* key, Ref<SceneObject>& out) {
    auto* v = Get(key);
    if (!v) return;
    // An explicit null clears the reference without an error, whereas a missing key keeps it.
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
    // Also runs after a failed lookup, so the reference is then built from null and loses its
    // earlier target.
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
    // Bad entries are reported and left out, so later ones move up: of three paths with the second
    // unknown, two remain, and the third is at index 1.
    for (auto& e : *v) {
        SceneObject* o = (e.is_string() && resolver) ? resolver->Resolve(e.get<std::string>()) : nullptr;
        if (!o) {
            Fail(key, "no object " + e.dump());
            continue;
        }
        out.emplace_back(o);
    }
}

// Call once, after all reads, since it moves the collected errors out of the reader.
std::vector<std::string> PropReader::Finish() {
    if (props.is_object()) {
        for (auto& [k, v] : props.items()) {
            // These two keys are accepted even when no field reads them.
            if (k == "type" || k == "enabled") continue;
            // A misspelt key is caught here; its field has kept the default.
            if (std::find(readKeys.begin(), readKeys.end(), k) == readKeys.end())
                errors.push_back(where + ": unknown property \"" + k + "\"");
        }
    }
    return std::move(errors);
}

}  // namespace engine
