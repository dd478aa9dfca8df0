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
#include <string>

#include "engine/Ref.h"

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
    // Copies this component's tuning values onto a fresh component of the
    // same type (used when a template object is copied at run time).
    virtual const char* TypeName() const = 0;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual bool IsBehaviour() const { return false; }
    // OnEnable delivered and not yet matched by OnDisable.
    bool Live() const { return liveEnabled; }

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool liveEnabled = false;
};

// Declares the type name used in data files.
#define ENGINE_COMPONENT(Name) \
    static constexpr const char* TYPE_NAME = #Name; \
    const char* TypeName() const override { return TYPE_NAME; }

}  // namespace engine

// Declares the fields a component takes from data, by their own names, so a
// data key is its field's name and cannot drift from it:
//     float walkingSpeed = 2;  // units per second
//     ENGINE_FIELDS(walkingSpeed, groundCheckR)
// and in the component's Configure: ReadFields(r). The reader is a template
// so a reference to a type the header only declares is read where the type
// is complete (the component's source file).
#define ENGINE_FIELDS(...)                             \
    template <class Reader>                            \
    void ReadFields(Reader& r) {                       \
        r.ReadFields(#__VA_ARGS__, __VA_ARGS__);       \
    }
