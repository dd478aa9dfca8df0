#pragma once
// Reading designer data: JSON files with clear errors (file and position),
// and the property reader components use to take their tuning values.
//
// Scene and template files name each component's properties by the field
// names of the class; a key the component does not read is an error, so a
// typo in a data file never passes silently.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class Component;
enum class Ease;

// A fault in a data file: "file:line:col: message" or "file: path: message".
struct DataError {
    std::string text;
};

// Documents nested deeper than this are refused: the readers, and copying
// or printing a document, walk it recursively, so a deep file would
// overflow the stack. The game's own files nest about ten levels.
constexpr int MAX_JSON_DEPTH = 64;

// A fault in JSON text: the byte offset and what is wrong. The message never
// echoes the text (a settings file may hold a secret).
struct JsonFault {
    enum class Kind { Syntax, NumberRange, Depth };
    size_t offset = 0;
    std::string message;
    Kind kind = Kind::Syntax;
};

// Parses JSON text into any nlohmann document type (the preference store
// keeps 32-bit floats). Syntax errors, numbers out of range and nesting
// deeper than `maxDepth` are faults; nothing throws.
template <class Json>
bool ParseJsonText(const std::string& text, Json& out, JsonFault& fault, int maxDepth = MAX_JSON_DEPTH);

// Reads and parses a JSON file; on failure returns nothing and fills `error`
// with the file name and the line and column of the fault.
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, DataError& error);
// Parses JSON text already in memory (`origin` names it in errors).
std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& origin, DataError& error);
// "line:col" (both from 1) of a byte offset into a text.
std::string LineColumn(const std::string& text, size_t offset);

// Reads a whole regular file. The file is opened without blocking and checked
// before any read, so a named pipe or a device in its place cannot hang the
// game. Missing: no such file; Failed: `error` says why.
enum class FileRead { Ok, Missing, Failed };
FileRead ReadRegularFile(const std::string& path, std::string& out, std::string& error);
// The same, false for a missing file as for any other fault.
bool ReadTextFile(const std::string& path, std::string& out);

// A JSON number as the value types data files use: false when it is not a
// number or does not fit (no infinities, no rounding of whole numbers).
bool JsonFloat(const nlohmann::json& v, float& out);
bool JsonInt(const nlohmann::json& v, int& out);

// Resolves references between objects while a scene is being built.
class ObjectResolver {
public:
    virtual ~ObjectResolver() = default;
    // An object by its "/"-separated path from the scene root, or from the
    // template root when `path` starts with "./".
    virtual SceneObject* Resolve(const std::string& path) const = 0;
};

class PropReader {
public:
    PropReader(const nlohmann::json& props, std::string where, const ObjectResolver* resolver);

    bool Has(const char* key) const;

    void Read(const char* key, float& out);
    void Read(const char* key, int& out);
    void Read(const char* key, bool& out);
    void Read(const char* key, std::string& out);
    void Read(const char* key, Vec2& out);
    void Read(const char* key, Vec3& out);
    void Read(const char* key, Color& out);  // [r,g,b,a] 0..1 or "#rrggbb[aa]"
    void Read(const char* key, std::vector<float>& out);
    void Read(const char* key, std::vector<std::string>& out);
    void Read(const char* key, Ease& out);  // by name: "OutBack", "InOutSine", ...
    // An enum by one of its names.
    template <class E>
    void ReadEnum(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        if (!Has(key)) return;
        std::string s;
        Read(key, s);
        for (auto& [n, v] : names)
            if (s == n) {
                out = v;
                return;
            }
        Fail(key, "unknown value \"" + s + "\"");
    }
    // A reference to another object of the scene, by path.
    void Read(const char* key, Ref<SceneObject>& out);
    void Read(const char* key, std::vector<Ref<SceneObject>>& out);
    // A reference to a component of type T on the object at that path.
    template <class T>
    void ReadComponent(const char* key, Ref<T>& out) {
        Ref<SceneObject> obj;
        Read(key, obj);
        if (!obj) return;
        T* c = FindOn<T>(obj.Get());
        if (!c) Fail(key, "the object has no such component");
        out = Ref<T>(c);
    }
    template <class T>
    void ReadComponents(const char* key, std::vector<Ref<T>>& out) {
        std::vector<Ref<SceneObject>> objs;
        Read(key, objs);
        if (objs.empty() && !Has(key)) return;
        out.clear();
        for (auto& o : objs) {
            T* c = o ? FindOn<T>(o.Get()) : nullptr;
            if (!c) {
                Fail(key, "an object in the list has no such component");
                continue;
            }
            out.emplace_back(c);
        }
    }

    // Reads each field under its own name; `names` is the fields' names as
    // written, comma-separated (see ENGINE_FIELDS).
    template <class... T>
    void ReadFields(std::string_view names, T&... fields) {
        (ReadField(NextFieldName(names).c_str(), fields), ...);
    }
    // One field by its type: a reference to a component finds it on the
    // object at the path; anything else is a plain value.
    template <class T>
    void ReadField(const char* key, T& out) {
        // A type of the game's own brings its reader, ReadValue(reader, key,
        // value), declared beside the type.
        if constexpr (requires { ReadValue(*this, key, out); }) ReadValue(*this, key, out);
        else Read(key, out);
    }
    template <class T>
    void ReadField(const char* key, Ref<T>& out) {
        if constexpr (std::is_same_v<T, SceneObject>) Read(key, out);
        else ReadComponent(key, out);
    }
    template <class T>
    void ReadField(const char* key, std::vector<Ref<T>>& out) {
        if constexpr (std::is_same_v<T, SceneObject>) Read(key, out);
        else ReadComponents(key, out);
    }

    // The raw value of `key` (marked as read), for structured values such as
    // event bindings; null when absent.
    const nlohmann::json* ReadJson(const char* key) { return Get(key); }
    // An object of the scene by path, as the object-reference readers find it.
    SceneObject* ResolvePath(const std::string& path) const { return resolver ? resolver->Resolve(path) : nullptr; }

    // Reports a fault at `key`.
    void Fail(const char* key, const std::string& message);
    // Faults found so far, plus every key that nobody read.
    std::vector<std::string> Finish();
    const std::string& Where() const { return where; }

private:
    template <class T>
    static T* FindOn(SceneObject* o);
    // The first name of a comma-separated list, taken off the list.
    static std::string NextFieldName(std::string_view& names);
    const nlohmann::json* Get(const char* key);

    const nlohmann::json& props;
    std::string where;
    const ObjectResolver* resolver;
    std::vector<const nlohmann::json*> readValues;  // in `props`
    std::vector<std::string> errors;
};

}  // namespace engine

#include "engine/core/SceneObject.h"

template <class T>
T* engine::PropReader::FindOn(SceneObject* o) {
    return o->GetComponent<T>();
}

namespace engine {

namespace detail {

// Builds the document with nlohmann's own DOM builder, counting the nesting
// on the way and keeping the parser's fault instead of throwing it.
template <class Json>
class LimitedSax {
public:
    using Int = typename Json::number_integer_t;
    using Unsigned = typename Json::number_unsigned_t;
    using Float = typename Json::number_float_t;
    using String = typename Json::string_t;
    using Binary = typename Json::binary_t;

    LimitedSax(Json& root, int limit) : dom(root, false), maxDepth(limit) {}

    bool null() { return dom.null(); }
    bool boolean(bool v) { return dom.boolean(v); }
    bool number_integer(Int v) { return dom.number_integer(v); }
    bool number_unsigned(Unsigned v) { return dom.number_unsigned(v); }
    bool number_float(Float v, const String& s) { return dom.number_float(v, s); }
    bool string(String& v) { return dom.string(v); }
    bool binary(Binary& v) { return dom.binary(v); }
    bool start_object(std::size_t n) { return Deeper() && dom.start_object(n); }
    bool key(String& v) { return dom.key(v); }
    bool end_object() {
        --depth;
        return dom.end_object();
    }
    bool start_array(std::size_t n) { return Deeper() && dom.start_array(n); }
    bool end_array() {
        --depth;
        return dom.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        failed = true;
        if (e.id == 406) {
            // Reported after the number; point at its start.
            offset = position >= token.size() ? position - token.size() : 0;
            message = "number out of range";
            outOfRange = true;
            return false;
        }
        offset = position > 0 ? position - 1 : 0;
        message = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax
        // error while parsing value - invalid literal; last read: '...'": keep the
        // reason, without the location (given separately) or the text read.
        if (size_t at = message.find(": "); at != std::string::npos) message = message.substr(at + 2);
        if (message.rfind("syntax error while parsing value - ", 0) == 0) message = message.substr(35);
        if (size_t echo = message.find("; last read"); echo != std::string::npos) message.resize(echo);
        return false;
    }

    bool tooDeep = false;
    bool failed = false;
    bool outOfRange = false;
    size_t offset = 0;
    std::string message;

private:
    bool Deeper() {
        if (++depth <= maxDepth) return true;
        tooDeep = true;
        return false;
    }
    nlohmann::detail::json_sax_dom_parser<Json> dom;
    int depth = 0;
    int maxDepth;
};

// Offset of the first bracket nested deeper than `maxDepth` (strings skipped).
size_t NestingOffset(const std::string& text, int maxDepth);

}  // namespace detail

template <class Json>
bool ParseJsonText(const std::string& text, Json& out, JsonFault& fault, int maxDepth) {
    Json doc;
    detail::LimitedSax<Json> sax(doc, maxDepth);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &sax);
    } catch (const nlohmann::detail::exception& e) {
        // The DOM builder's own size checks; not reachable from text input.
        fault = {0, e.what(), JsonFault::Kind::Syntax};
        return false;
    }
    if (sax.tooDeep) {
        fault = {detail::NestingOffset(text, maxDepth), "nested more than " + std::to_string(maxDepth) + " levels deep",
                 JsonFault::Kind::Depth};
        return false;
    }
    if (!ok || sax.failed) {
        fault = {sax.offset, sax.message.empty() ? std::string("not valid JSON") : sax.message,
                 sax.outOfRange ? JsonFault::Kind::NumberRange : JsonFault::Kind::Syntax};
        return false;
    }
    out = std::move(doc);
    return true;
}

}  // namespace engine
