#pragma once
// Base of everything attached to a scene object: engine kinds (sprite,
// collider, rigid body, audio emitter, ...) and the game's behaviours.
//
// Lifecycle, in this order for each component:
//   Awake      once, when its object is first active in the scene (at creation
//              for active objects; objects created inactive wake on activation)
//   OnEnable   after Awake and whenever the component becomes enabled and active
//   OnDisable  whenever it stops being enabled and active (also before destroy)
//   OnDestroy  once, just before the component is freed
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class PropReader;

class Component : public Object {
public:
    ~Component() override = default;

    SceneObject& Owner() const { return *owner; }
    SceneObject* OwnerPtr() const { return owner; }

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Reads the designer's values from data; unknown keys are reported by
    // the reader. Called after every object of the scene or template exists.
    virtual void Configure(PropReader&) {}
    // The type's name as data files write it (see ENGINE_COMPONENT).
    virtual const char* TypeName() const = 0;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual bool IsBehaviour() const { return false; }
    // OnEnable delivered and not yet matched by OnDisable.
    bool Live() const { return liveEnabled; }

    // The behaviour hooks (Behaviour::Hook bits) that the class of `dynamicType`
    // overrides; every hook when this is not the class that answers, so a
    // class that skips ENGINE_COMPONENT still gets each of its hooks called.
    virtual uint32_t HookMask(const std::type_info& dynamicType) const {
        (void)dynamicType;
        return ~0u;
    }
    // Its hook bits, fixed when it joins the scene (0 for non-behaviours).
    uint32_t Hooks() const { return hooks; }

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner = nullptr;
    uint32_t hooks = 0;
    bool enabled = true;
    bool awoken = false;
    bool liveEnabled = false;
};

// dynamic_cast of a component, remembered per dynamic type on this thread:
// lookups by type run every frame over whole objects and scenes, and the
// library's cast compares type names along the class chain each time.
namespace detail {
struct KnownCast {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool is = false;
};
// Open addressing by the type's address; one table per target type. Full
// (more component classes than slots), the cast is simply not remembered.
struct KnownCasts {
    static constexpr unsigned SLOTS = 256;
    KnownCast slot[SLOTS];
    KnownCast* Find(const std::type_info* type, bool& found) {
        unsigned i = static_cast<unsigned>((reinterpret_cast<std::uintptr_t>(type) >> 4) * 2654435761u) % SLOTS;
        for (unsigned n = 0; n < SLOTS / 2; ++n, i = (i + 1) % SLOTS) {
            if (slot[i].type == type) {
                found = true;
                return &slot[i];
            }
            if (!slot[i].type) {
                found = false;
                return &slot[i];
            }
        }
        found = false;
        return nullptr;
    }
};
}  // namespace detail

template <class T>
const T* ComponentCast(const Component* c) {
    if (!c) return nullptr;
    thread_local std::unique_ptr<detail::KnownCasts> known;
    if (!known) known = std::make_unique<detail::KnownCasts>();
    const std::type_info* type = &typeid(*c);
    bool found = false;
    detail::KnownCast* k = known->Find(type, found);
    if (found) return k->is ? reinterpret_cast<const T*>(reinterpret_cast<const char*>(c) + k->offset) : nullptr;
    const T* t = dynamic_cast<const T*>(c);
    if (k) *k = {type, t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0, t != nullptr};
    return t;
}
template <class T>
T* ComponentCast(Component* c) {
    return const_cast<T*>(ComponentCast<T>(static_cast<const Component*>(c)));
}

class Behaviour;

namespace detail {
template <class M>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};
// Whether T's hook is anything but Behaviour's own empty one. A hook this
// cannot see (private in a base) counts as overridden: a spare call costs
// little, a missed one breaks the game.
#define ENGINE_HOOK_OVERRIDDEN(T, hook)                                                                                  \
    [] {                                                                                                                 \
        if constexpr (requires { &T::hook; })                                                                            \
            return !std::is_same_v<typename ::engine::detail::MemberOf<decltype(&T::hook)>::Class, ::engine::Behaviour>; \
        else return true;                                                                                                \
    }()
template <class T>
constexpr uint32_t HooksOf() {
    uint32_t m = 0;
    int bit = 0;
    // The order of Behaviour::Hook.
    for (bool overridden :
         {ENGINE_HOOK_OVERRIDDEN(T, Start), ENGINE_HOOK_OVERRIDDEN(T, Update), ENGINE_HOOK_OVERRIDDEN(T, LateUpdate),
          ENGINE_HOOK_OVERRIDDEN(T, FixedUpdate), ENGINE_HOOK_OVERRIDDEN(T, OnTriggerEnter2D),
          ENGINE_HOOK_OVERRIDDEN(T, OnTriggerStay2D), ENGINE_HOOK_OVERRIDDEN(T, OnTriggerExit2D),
          ENGINE_HOOK_OVERRIDDEN(T, OnCollisionEnter2D), ENGINE_HOOK_OVERRIDDEN(T, OnApplicationFocus)})
        m |= uint32_t(overridden) << bit++;
    return m;
}
#undef ENGINE_HOOK_OVERRIDDEN
}  // namespace detail

// Declares the type name used in data files, and which behaviour hooks the
// class overrides (so the scene calls only those).
#define ENGINE_COMPONENT(Name)                                                        \
    static constexpr const char* TYPE_NAME = #Name;                                   \
    const char* TypeName() const override { return TYPE_NAME; }                       \
    uint32_t HookMask(const std::type_info& dynamicType) const override {             \
        using Self = std::remove_cvref_t<decltype(*this)>;                            \
        return dynamicType == typeid(Self) ? ::engine::detail::HooksOf<Self>() : ~0u; \
    }

}  // namespace engine

// Declares the fields a component takes from data, by their own names, so a
// data key is its field's name and cannot drift from it:
//     float walkingSpeed = 2;  // units per second
//     ENGINE_FIELDS(walkingSpeed, groundCheckR)
// and in the component's Configure: ReadFields(r). The reader is a template
// so a reference to a type the header only declares is read where the type
// is complete (the component's source file).
#define ENGINE_FIELDS(...)                       \
    template <class Reader>                      \
    void ReadFields(Reader& r) {                 \
        r.ReadFields(#__VA_ARGS__, __VA_ARGS__); \
    }
