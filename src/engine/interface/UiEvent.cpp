/*
 * Connects control events to named operations through two global registries, one for component
 * operations and one for those of the scene object itself. Start-up code fills the registries,
 * UiEvent::Configure checks each scene binding against them, and UiEvent::Invoke looks the name up
 * again when the event fires. Operations therefore have to be registered before the scene data
 * that names them is read. UiValue carries the argument and converts it to the type an operation
 * takes.
 */
#include "engine/interface/UiEvent.h"

#include <cmath>
#include <map>

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// A multimap, because several component types may offer the same name; entries with equal names
// keep their order of registration. The static is built on first use, so registering during static
// initialisation works too.
std::multimap<std::string, Operations::Call, std::less<>>& Registry() {
    static std::multimap<std::string, Operations::Call, std::less<>> calls;
    return calls;
}
using ObjectCall = std::function<void(SceneObject&, const UiValue&)>;
std::map<std::string, ObjectCall, std::less<>>& ObjectRegistry() {
    static std::map<std::string, ObjectCall, std::less<>> calls;
    return calls;
}
}  // namespace

bool UiValue::AsBool() const {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* f = std::get_if<float>(&v)) return *f != 0;
    // The match is exact: other spellings, such as "True" or "yes", count as false.
    if (auto* s = std::get_if<std::string>(&v)) return *s == "true" || *s == "1";
    return false;
}

float UiValue::AsFloat() const {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
    // Reads the leading number and ignores the rest: "3px" gives 3, and a text that starts with no
    // number gives 0.
    if (auto* s = std::get_if<std::string>(&v)) return std::strtof(s->c_str(), nullptr);
    return 0;
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int UiValue::AsInt() const { return static_cast<int>(std::lround(AsFloat())); }

std::string UiValue::AsString() const {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* f = std::get_if<float>(&v)) return FormatFloat(*f);
    return {};
}

void Operations::AddCall(const std::string& name, Call call) { Registry().emplace(name, std::move(call)); }

void Operations::AddObjectOperation(const std::string& name, std::function<void(SceneObject&, const UiValue&)> fn) {
    ObjectRegistry()[name] = std::move(fn);
}

std::vector<std::string> Operations::Names() {
    std::vector<std::string> out;
    // The map is sorted by name, so equal names are neighbours and comparing with the last one
    // added is enough to drop repeats.
    for (auto& [n, c] : Registry())
        if (out.empty() || out.back() != n) out.push_back(n);
    for (auto& [n, c] : ObjectRegistry()) out.push_back(n);
    return out;
}

bool Operations::Offers(const SceneObject& target, std::string_view name) {
    auto range = Registry().equal_range(name);
    // The dry run makes each call test only the component's type, so nothing is executed and the
    // empty value is never used.
    for (auto& c : target.Components())
        for (auto it = range.first; it != range.second; ++it)
            if (it->second(*c, UiValue{}, true)) return true;
    return ObjectRegistry().count(name) > 0;
}

bool Operations::Invoke(SceneObject& target, std::string_view name, const UiValue& arg) {
    auto range = Registry().equal_range(name);
    // Component order decides first, then registration order. The first call that accepts the
    // component ends the search, so at most one operation runs.
    for (auto& c : target.Components())
        for (auto it = range.first; it != range.second; ++it)
            if (it->second(*c, arg, false)) return true;
    auto obj = ObjectRegistry().find(name);
    if (obj == ObjectRegistry().end()) return false;
    obj->second(target, arg);
    return true;
}

void UiEvent::Configure(PropReader& r, const char* key) {
    const nlohmann::json* list = r.ReadJson(key);
    // Without the key, the bindings already present stay; a list replaces them all, while code
    // listeners are kept either way.
    if (!list) return;
    if (!list->is_array()) {
        r.Fail(key, "expected a list of {\"target\", \"call\"}");
        return;
    }
    bindings.clear();
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& e = (*list)[i];
        std::string at = "entry " + std::to_string(i) + ": ";
        // The contains checks must come before the lookups, since indexing a const JSON object
        // with an absent key is undefined.
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string() || !e.contains("call") ||
            !e["call"].is_string()) {
            r.Fail(key, at + "expected {\"target\": PATH, \"call\": NAME}");
            continue;
        }
        bool unknownKey = false;
        for (auto& [k, v] : e.items())
            if (k != "target" && k != "call" && k != "arg") {
                r.Fail(key, at + "unknown property \"" + k + "\"");
                unknownKey = true;
            }
        // The flag is needed because a continue inside the loop above would only move on to the
        // next property; this way each unknown one is reported before the entry is dropped.
        if (unknownKey) continue;
        Binding b;
        std::string path = e["target"].get<std::string>();
        b.call = e["call"].get<std::string>();
        SceneObject* target = r.ResolvePath(path);
        if (!target) {
            r.Fail(key, at + "no object \"" + path + "\"");
            continue;
        }
        // Needs the target's components to be in place already, as they are asked here whether
        // they take the call.
        if (!Operations::Offers(*target, b.call)) {
            r.Fail(key, at + "no component of \"" + path + "\" offers \"" + b.call + "\"");
            continue;
        }
        b.target = Ref<SceneObject>(target);
        if (e.contains("arg")) {
            const auto& a = e["arg"];
            if (a.is_boolean()) b.arg = UiValue(a.get<bool>());
            else if (a.is_number()) b.arg = UiValue(a.get<float>());
            else if (a.is_string()) b.arg = UiValue(a.get<std::string>());
            else {
                r.Fail(key, at + "\"arg\" must be a flag, a number or a text");
                continue;
            }
        }
        bindings.push_back(std::move(b));
    }
}

void UiEvent::Invoke(const UiValue& value) const {
    // Copies: a call may load a scene or rebind this very event.
    auto bound = bindings;
    auto heard = listeners;
    for (const Binding& b : bound) {
        // Looked up at this binding's turn, so a target that an earlier binding removed is
        // noticed.
        SceneObject* t = b.target.Get();
        if (!t) {
            Log::Warning("Interface event: the target of \"" + b.call + "\" is gone");
            continue;
        }
        // Only an absent "arg" lets the event's value through: a fixed false or 0 is not empty and
        // still replaces it.
        if (!Operations::Invoke(*t, b.call, b.arg.Empty() ? value : b.arg))
            Log::Warning("Interface event: \"" + t->name + "\" no longer offers \"" + b.call + "\"");
    }
    for (auto& l : heard) l(value);
}

}  // namespace engine
