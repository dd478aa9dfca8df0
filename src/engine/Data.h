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
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class SceneObject;
class Component;

// A fault in a data file: "file:line:col: message" or "file: path: message".
struct DataError {
    std::string text;
};

// Reads and parses a JSON file; on failure returns nothing and fills `error`
// with the file name and the line and column of the fault.
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, DataError& error);
// Parses JSON text already in memory (`origin` names it in errors).
std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& origin, DataError& error);
// "line:col" (both from 1) of a byte offset into a text.
std::string LineColumn(const std::string& text, size_t offset);
// Reads a whole text file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out);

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
    const nlohmann::json* Get(const char* key);

    const nlohmann::json& props;
    std::string where;
    const ObjectResolver* resolver;
    std::vector<std::string> readKeys;
    std::vector<std::string> errors;
};

}  // namespace engine

#include "engine/SceneObject.h"

template <class T>
T* engine::PropReader::FindOn(SceneObject* o) {
    return o->GetComponent<T>();
}
