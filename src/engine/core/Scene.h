#pragma once
// The loaded scene: its objects, the routines of its behaviours, and lookups
// by type. Loading another scene destroys every root object except those
// marked to keep across loads, then builds the new scene's objects here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;

    const std::string& Name() const { return name; }
    int BuildIndex() const { return buildIndex; }
    void SetIdentity(std::string n, int index) {
        name = std::move(n);
        buildIndex = index;
    }

    // While building from data, components are registered but not woken:
    // every object of the scene exists and is configured before any Awake.
    void BeginBuild() { ++building; }
    void EndBuild(const std::vector<SceneObject*>& builtRoots);

    SceneObject& CreateObject(const std::string& name, SceneObject* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots; }
    SceneObject* FindObject(const std::string& path) const;

    // Removal at the end of the frame, or after `delay` seconds of scaled time.
    void Destroy(SceneObject* obj, float delay = 0);
    // Removal now (with OnDisable/OnDestroy and trigger exits).
    void DestroyImmediate(SceneObject* obj);
    // Marks a root object (and its children) to survive scene loads.
    void KeepAcrossLoads(SceneObject* obj);
    // Destroys every root not kept across loads (a scene switch), except the
    // roots in `spare` (the freshly built next scene).
    void DestroyForLoad(const std::vector<SceneObject*>& spare = {});

    // The first active and enabled component of type T, in creation order.
    template <class T>
    T* FindObjectOfType() const {
        const std::vector<void*>& found = Found<T>();
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    // The same as handles that answer gone later.
    template <class T>
    std::vector<Ref<T>> FindRefsOfType() const {
        std::vector<Ref<T>> out;
        for (T* t : FindObjectsOfType<T>()) out.emplace_back(t);
        return out;
    }
    // Every active and enabled component of type T, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        const std::vector<void*>& found = Found<T>();
        std::vector<T*> out;
        out.reserve(found.size());
        for (void* t : found) out.push_back(static_cast<T*>(t));
        return out;
    }

    // Called by SceneObject when components appear or objects activate.
    void Register(Component* c);
    void OnObjectActiveChanged(SceneObject& obj);

    // Each active component in creation order.
    const std::vector<Component*>& AllComponents() const { return components; }
    // Changes whenever components join or leave, objects activate, switch
    // off or change parent, or components are enabled or disabled; never
    // repeats across scenes, so caches of what the hierarchy holds can key
    // on it alone.
    uint64_t StructureVersion() const { return lookupVersion; }

    // --- frame phases (driven by the runtime) ---
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunRoutines(uint64_t frame, double scaledTime, double unscaledTime);
    void RunLateUpdate();
    void RunFocus(bool focus);
    void RunDelayedDestroys(double scaledTime);
    void FlushDestroyed();
    void DestroyAll();
    size_t ObjectCount() const;

    // --- routines ---
    struct RoutineEntry {
        Ref<Behaviour> owner;
        Routine routine;
    };
    void AddRoutine(Behaviour& owner, Routine routine);
    void StopRoutines(Behaviour& owner);
    size_t CountRoutines(const Behaviour& owner) const;

    // Root list maintenance for re-parenting.
    void Adopt(std::unique_ptr<SceneObject> obj);
    std::unique_ptr<SceneObject> Release(SceneObject* root);

private:
    // Lookups by type are answered from a cache that any change to the
    // component list, to an object's activity or to a component's enabled
    // state throws away: interface and game code look up the same types
    // every frame, and a scan casts every component of the scene.
    template <class T>
    const std::vector<void*>& Found() const {
        static const size_t slot = NextTypeSlot();
        if (slot >= foundByType.size()) foundByType.resize(slot + 1);
        FoundOfType& entry = foundByType[slot];
        if (entry.version != lookupVersion || !entry.valid) {
            entry.items.clear();
            for (Component* c : components)
                if (c->IsAlive() && c->IsActiveAndEnabled())
                    if (auto* t = ComponentCast<T>(c)) entry.items.push_back(static_cast<void*>(t));
            entry.version = lookupVersion;
            entry.valid = true;
        }
        return entry.items;
    }
    struct FoundOfType {
        uint64_t version = 0;
        bool valid = false;
        std::vector<void*> items;  // T*, in creation order
    };
    // Indexed by a number given to each type on its first lookup (in any
    // scene): cheaper than hashing the type every call.
    static size_t NextTypeSlot();
    mutable std::vector<FoundOfType> foundByType;
    static uint64_t NextVersion();
    uint64_t lookupVersion = NextVersion();
    void LookupsChanged() { lookupVersion = NextVersion(); }

    void Wake(SceneObject& obj);
    // Wakes, enables or disables the object's components as its state says.
    void UpdateComponents(SceneObject& obj);
    void SetLiveEnabled(Component& c, bool live);
    void DestroyTree(SceneObject& obj);
    // Takes a destroyed object out of its parent or the roots.
    std::unique_ptr<SceneObject> Detach(SceneObject* obj);
    void Resume(RoutineEntry& e);

    std::string name;
    int buildIndex;
    int building = 0;
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::vector<Component*> components;
    // Per hook, the behaviours that override it, in creation order: a frame
    // phase walks only these, not every sprite, collider and interface
    // element. `unstarted` holds the behaviours whose Start has not run.
    std::vector<Behaviour*> unstarted;
    std::vector<Behaviour*> updates;
    std::vector<Behaviour*> fixedUpdates;
    std::vector<Behaviour*> lateUpdates;
    std::vector<Behaviour*> focusHooks;
    void DropGoneComponents();
    bool componentsDirty = false;
    std::vector<RoutineEntry> routines;
    std::vector<RoutineEntry> newRoutines;
    bool runningRoutines = false;
    struct Delayed {
        Ref<SceneObject> obj;
        double at;
    };
    std::vector<Delayed> delayed;
    std::vector<Ref<SceneObject>> toDestroy;

    friend class SceneObject;
};

}  // namespace engine
