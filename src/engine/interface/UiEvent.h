#pragma once
// Events of interface controls (a click, a new slider value, a submitted
// text) and how scene data binds them to the game's operations.
//
// Game code names the operations a behaviour offers, once, at start-up:
//     engine::Operations::Add<PausePanel>("ResumeGame", &PausePanel::ResumeGame);
//     engine::Operations::Add<OptionsController>("SetMusic", &OptionsController::SetMusic);  // void(bool)
// and a scene binds a control's event to them by the target object's path
// and the operation's name:
//     "onClick": [{"target": "PausePanel", "call": "ResumeGame"}]
//     "onValueChanged": [{"target": "Options", "call": "SetMusic"}]
//     "onClick": [{"target": "Canvas/Levels", "call": "LoadLevel", "arg": 3}]
// An operation that takes a value gets the binding's "arg" when given, else
// the event's own value (the toggle's state, the slider's value, the text).
// The call goes to the first component on the target object that offers an
// operation of that name, else to the object's own operations ("SetActive"
// with a flag shows or hides it). An unknown target or an operation no component of
// the target offers is a fault in the scene file, reported when it loads.
// Code can also listen: `button->onClick.AddListener([] { ... })`.
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class SceneObject;
class PropReader;

// The value an event carries or a binding fixes: nothing, a flag, a number or a text.
struct UiValue {
    std::variant<std::monostate, bool, float, std::string> v;
    UiValue() = default;
    UiValue(bool b) : v(b) {}
    UiValue(float f) : v(f) {}
    UiValue(int i) : v(static_cast<float>(i)) {}
    UiValue(std::string s) : v(std::move(s)) {}
    UiValue(const char* s) : v(std::string(s)) {}
    bool Empty() const { return std::holds_alternative<std::monostate>(v); }
    bool AsBool() const;
    float AsFloat() const;
    int AsInt() const;
    std::string AsString() const;
};

class Operations {
public:
    // False when the component is not of the operation's kind; a dry run only checks.
    using Call = std::function<bool(Component&, const UiValue&, bool dryRun)>;

    template <class T>
    static void Add(const std::string& name, void (T::*fn)()) {
        AddCall(name, [fn](Component& c, const UiValue&, bool dry) { return Apply<T>(c, dry, [&](T& t) { (t.*fn)(); }); });
    }
    template <class T>
    static void Add(const std::string& name, void (T::*fn)(bool)) {
        AddCall(name,
                [fn](Component& c, const UiValue& a, bool dry) { return Apply<T>(c, dry, [&](T& t) { (t.*fn)(a.AsBool()); }); });
    }
    template <class T>
    static void Add(const std::string& name, void (T::*fn)(int)) {
        AddCall(name,
                [fn](Component& c, const UiValue& a, bool dry) { return Apply<T>(c, dry, [&](T& t) { (t.*fn)(a.AsInt()); }); });
    }
    template <class T>
    static void Add(const std::string& name, void (T::*fn)(float)) {
        AddCall(name,
                [fn](Component& c, const UiValue& a, bool dry) { return Apply<T>(c, dry, [&](T& t) { (t.*fn)(a.AsFloat()); }); });
    }
    template <class T>
    static void Add(const std::string& name, void (T::*fn)(const std::string&)) {
        AddCall(name, [fn](Component& c, const UiValue& a, bool dry) {
            return Apply<T>(c, dry, [&](T& t) { (t.*fn)(a.AsString()); });
        });
    }
    template <class T>
    static void Add(const std::string& name, void (T::*fn)(std::string)) {
        AddCall(name, [fn](Component& c, const UiValue& a, bool dry) {
            return Apply<T>(c, dry, [&](T& t) { (t.*fn)(a.AsString()); });
        });
    }
    // Any other shape: a function of the component and the value.
    template <class T>
    static void Add(const std::string& name, std::function<void(T&, const UiValue&)> fn) {
        AddCall(name, [fn](Component& c, const UiValue& a, bool dry) { return Apply<T>(c, dry, [&](T& t) { fn(t, a); }); });
    }

    // An operation of the scene object itself (no component needed), e.g.
    // "SetActive"; a component's operation of the same name comes first.
    static void AddObjectOperation(const std::string& name, std::function<void(SceneObject&, const UiValue&)> fn);

    // True when some component on `target` (or the object itself) offers `name`.
    static bool Offers(const SceneObject& target, std::string_view name);
    // Calls `name` on the first component of `target` that offers it; false when none does.
    static bool Invoke(SceneObject& target, std::string_view name, const UiValue& arg);
    // Every registered name (for messages).
    static std::vector<std::string> Names();

private:
    static void AddCall(const std::string& name, Call call);
    template <class T, class F>
    static bool Apply(Component& c, bool dryRun, F&& f) {
        auto* t = dynamic_cast<T*>(&c);
        if (!t) return false;
        if (!dryRun) f(*t);
        return true;
    }
};

class UiEvent {
public:
    struct Binding {
        Ref<SceneObject> target;
        std::string call;
        UiValue arg;  // empty: pass the event's value
    };

    // Reads a list of {"target", "call", "arg"} from `key` of the data.
    void Configure(PropReader& r, const char* key);
    void AddBinding(Binding b) { bindings.push_back(std::move(b)); }
    void AddListener(std::function<void(const UiValue&)> listener) { listeners.push_back(std::move(listener)); }
    void AddListener(std::function<void()> listener) {
        listeners.push_back([l = std::move(listener)](const UiValue&) { l(); });
    }
    void RemoveAllListeners() { listeners.clear(); }
    const std::vector<Binding>& Bindings() const { return bindings; }

    // Runs the bindings in data order, then the listeners. A binding whose
    // target is gone is skipped with a log line.
    void Invoke(const UiValue& value = {}) const;

private:
    std::vector<Binding> bindings;
    std::vector<std::function<void(const UiValue&)>> listeners;
};

}  // namespace engine
