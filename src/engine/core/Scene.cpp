#include "engine/core/Scene.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

uint64_t Scene::NextVersion() {
    // Shared by every scene; scenes are built on the main thread, but tests
    // may run runtimes side by side.
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

size_t Scene::NextTypeSlot() {
    static std::atomic<size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

Scene::Scene(std::string n, int index) : name(std::move(n)), buildIndex(index) {}
Scene::~Scene() { DestroyAll(); }

SceneObject& Scene::CreateObject(const std::string& objName, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, objName);
    SceneObject& ref = *obj;
    if (parent) {
        ref.parent = parent;
        ref.activeInHierarchy = parent->activeInHierarchy;
        parent->children.push_back(std::move(obj));
    } else {
        roots.push_back(std::move(obj));
    }
    return ref;
}

SceneObject* Scene::FindObject(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& r : roots)
        if (r->name == first && !r->pendingDestroy) return slash == std::string::npos ? r.get() : r->Find(path.substr(slash + 1));
    return nullptr;
}

void Scene::Register(Component* c) {
    components.push_back(c);
    if (c->IsBehaviour()) {
        auto* b = static_cast<Behaviour*>(c);
        c->hooks = c->HookMask(typeid(*c));
        // Every behaviour passes the start list, Start or not: starting is
        // what lets its other hooks run.
        unstarted.push_back(b);
        if (c->hooks & Behaviour::HOOK_UPDATE) updates.push_back(b);
        if (c->hooks & Behaviour::HOOK_FIXED_UPDATE) fixedUpdates.push_back(b);
        if (c->hooks & Behaviour::HOOK_LATE_UPDATE) lateUpdates.push_back(b);
        if (c->hooks & Behaviour::HOOK_FOCUS) focusHooks.push_back(b);
    }
    LookupsChanged();
    if (!building && c->OwnerPtr()->ActiveInHierarchy()) OnObjectActiveChanged(c->Owner());
}

void Scene::EndBuild(const std::vector<SceneObject*>& builtRoots) {
    assert(building > 0);
    if (--building > 0) return;
    for (SceneObject* r : builtRoots)
        if (r && r->IsAlive()) Wake(*r);
}

void Scene::Wake(SceneObject& obj) {
    if (!obj.activeInHierarchy) return;
    // Nothing a lookup answers from changes by waking (Register saw the
    // components, active and enabled as they are): the lookups stay valid.
    UpdateComponents(obj);
    // Children may have been switched off or destroyed by an Awake above.
    for (size_t i = 0; i < obj.children.size(); ++i) Wake(*obj.children[i]);
}

void Scene::SetLiveEnabled(Component& c, bool live) {
    if (c.liveEnabled == live) return;
    c.liveEnabled = live;
    if (live) c.OnEnable();
    else c.OnDisable();
}

void Scene::OnObjectActiveChanged(SceneObject& obj) {
    LookupsChanged();  // also while building: lookups in Awake see the new state
    if (building) return;
    UpdateComponents(obj);
}

void Scene::UpdateComponents(SceneObject& obj) {
    bool active = obj.activeInHierarchy && !obj.pendingDestroyNow;
    // Index loop: an Awake may add components to its own object.
    for (size_t i = 0; i < obj.components.size(); ++i) {
        Component& c = *obj.components[i];
        if (active && !c.awoken) {
            c.awoken = true;
            c.Awake();
            if (!obj.activeInHierarchy) return;  // the Awake switched its own object off
        }
        if (c.awoken) SetLiveEnabled(c, active && c.enabled);
    }
    // Switching an object off ends its behaviours' routines.
    if (!obj.activeInHierarchy)
        for (auto& c : obj.components)
            if (c->IsBehaviour()) StopRoutines(static_cast<Behaviour&>(*c));
}

void Scene::Destroy(SceneObject* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    if (delay > 0) {
        delayed.push_back({obj, CurrentTime().time + delay});
        return;
    }
    if (obj->pendingDestroy) return;
    obj->pendingDestroy = true;
    toDestroy.push_back(obj);
}

void Scene::DestroyTree(SceneObject& obj) {
    // Children first, so a parent's OnDestroy sees no half-destroyed child.
    for (auto& ch : obj.children) DestroyTree(*ch);
    obj.pendingDestroyNow = true;
    for (auto& c : obj.components)
        if (c->awoken) SetLiveEnabled(*c, false);
    for (auto& c : obj.components) {
        if (c->awoken) c->OnDestroy();
        c->MarkGone();
    }
    for (auto& c : obj.components)
        if (c->IsBehaviour()) StopRoutines(static_cast<Behaviour&>(*c));
    obj.MarkGone();
    componentsDirty = true;
    LookupsChanged();
}

void Scene::DestroyImmediate(SceneObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    DestroyTree(*obj);
    std::unique_ptr<SceneObject> owned = Detach(obj);
    LookupsChanged();  // no cache may keep the tree now leaving the hierarchy
    // Free after the component lists no longer name anything in the tree.
    DropGoneComponents();
}

std::unique_ptr<SceneObject> Scene::Detach(SceneObject* obj) {
    if (!obj->parent) return Release(obj);
    std::unique_ptr<SceneObject> owned;
    auto& sib = obj->parent->children;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == obj; });
    if (it != sib.end()) {
        owned = std::move(*it);
        sib.erase(it);
    }
    return owned;
}

void Scene::DropGoneComponents() {
    if (!componentsDirty) return;
    auto gone = [](const Component* c) { return !c->IsAlive(); };
    std::erase_if(components, gone);
    for (auto* list : {&unstarted, &updates, &fixedUpdates, &lateUpdates, &focusHooks}) std::erase_if(*list, gone);
    componentsDirty = false;
}

void Scene::KeepAcrossLoads(SceneObject* obj) {
    if (!obj) return;
    while (obj->parent) obj = obj->parent;
    obj->keepAcrossLoads = true;
}

void Scene::DestroyForLoad(const std::vector<SceneObject*>& spare) {
    std::vector<SceneObject*> doomed;
    for (auto& r : roots)
        if (!r->keepAcrossLoads && std::find(spare.begin(), spare.end(), r.get()) == spare.end()) doomed.push_back(r.get());
    // Torn down root by root as DestroyImmediate does, but the component
    // lists are swept once and the objects freed once all are down.
    std::vector<std::unique_ptr<SceneObject>> gone;
    gone.reserve(doomed.size());
    for (SceneObject* r : doomed) {
        if (!r->IsAlive()) continue;
        DestroyTree(*r);
        gone.push_back(Detach(r));
    }
    DropGoneComponents();
    gone.clear();
    delayed.clear();
    toDestroy.clear();
}

void Scene::DestroyAll() {
    while (!roots.empty()) DestroyImmediate(roots.back().get());
    routines.clear();
    newRoutines.clear();
    delayed.clear();
    toDestroy.clear();
}

size_t Scene::ObjectCount() const {
    size_t n = 0;
    std::vector<const SceneObject*> stack;
    for (auto& r : roots) stack.push_back(r.get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        ++n;
        for (auto& c : o->children) stack.push_back(c.get());
    }
    return n;
}

void Scene::Adopt(std::unique_ptr<SceneObject> obj) { roots.push_back(std::move(obj)); }

std::unique_ptr<SceneObject> Scene::Release(SceneObject* root) {
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == root; });
    if (it == roots.end()) return nullptr;
    auto owned = std::move(*it);
    roots.erase(it);
    return owned;
}

// --- frame phases ---

namespace {
// Runs `f` for each live behaviour of a hook list. Index loop up to the size
// at entry: behaviours added now run next time.
template <class F>
void ForEachLive(const std::vector<Behaviour*>& list, bool startedOnly, F&& f) {
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        // Flags on the behaviour itself: a destroyed one is switched off
        // before it is marked gone, so its life token need not be read.
        if (!b->Live() || (startedOnly && !b->Started())) continue;
        assert(b->IsAlive());
        f(*b);
    }
}
}  // namespace

void Scene::RunStarts() {
    if (unstarted.empty()) return;
    bool anyStarted = false;
    ForEachLive(unstarted, false, [&anyStarted](Behaviour& b) {
        if (b.started) return;
        b.started = true;
        anyStarted = true;
        if (b.Hooks() & Behaviour::HOOK_START) b.Start();
    });
    if (anyStarted) std::erase_if(unstarted, [](const Behaviour* b) { return b->started; });
}

void Scene::RunFixedUpdate() {
    ForEachLive(fixedUpdates, true, [](Behaviour& b) { b.FixedUpdate(); });
}

void Scene::RunUpdate() {
    ForEachLive(updates, true, [](Behaviour& b) { b.Update(); });
}

void Scene::RunLateUpdate() {
    ForEachLive(lateUpdates, true, [](Behaviour& b) { b.LateUpdate(); });
}

void Scene::RunFocus(bool focus) {
    ForEachLive(focusHooks, false, [focus](Behaviour& b) { b.OnApplicationFocus(focus); });
}

void Scene::RunDelayedDestroys(double scaledTime) {
    for (size_t i = 0; i < delayed.size();) {
        if (!delayed[i].obj) {
            delayed.erase(delayed.begin() + i);
        } else if (scaledTime >= delayed[i].at) {
            Destroy(delayed[i].obj.Get());
            delayed.erase(delayed.begin() + i);
        } else {
            ++i;
        }
    }
}

void Scene::FlushDestroyed() {
    auto list = std::move(toDestroy);
    toDestroy.clear();
    for (auto& r : list) DestroyImmediate(r.Get());
    DropGoneComponents();
}

// --- routines ---

void Scene::AddRoutine(Behaviour& owner, Routine routine) {
    if (routine.Done()) return;
    RoutineEntry e{&owner, std::move(routine)};
    Resume(e);
    if (e.routine.Done()) return;
    (runningRoutines ? newRoutines : routines).push_back(std::move(e));
}

void Scene::Resume(RoutineEntry& e) {
    auto h = e.routine.GetHandle();
    h.resume();
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& ex) {
            Log::Error(std::string("routine failed: ") + ex.what());
        }
        h.promise().error = nullptr;
    }
}

void Scene::StopRoutines(Behaviour& owner) {
    auto drop = [&](RoutineEntry& e) { return e.owner.Get() == &owner; };
    if (runningRoutines) {
        // Ending them mid-iteration would free frames in use: detach instead.
        for (auto& e : routines)
            if (drop(e)) e.owner.Reset();
        for (auto& e : newRoutines)
            if (drop(e)) e.owner.Reset();
    } else {
        std::erase_if(routines, drop);
        std::erase_if(newRoutines, drop);
    }
}

size_t Scene::CountRoutines(const Behaviour& owner) const {
    size_t n = 0;
    for (auto& e : routines) n += (e.owner.Get() == &owner && !e.routine.Done());
    for (auto& e : newRoutines) n += (e.owner.Get() == &owner && !e.routine.Done());
    return n;
}

void Scene::RunRoutines(uint64_t frame, double scaledTime, double unscaledTime) {
    runningRoutines = true;
    for (size_t i = 0; i < routines.size(); ++i) {
        RoutineEntry& e = routines[i];
        if (!e.owner || e.routine.Done()) continue;
        if (!e.owner->Owner().ActiveInHierarchy()) {
            e.owner.Reset();
            continue;
        }
        const WaitState& w = e.routine.GetHandle().promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitState::Kind::None: ready = true; break;
            case WaitState::Kind::Frame: ready = frame > w.startFrame; break;
            case WaitState::Kind::Scaled: ready = frame > w.startFrame && scaledTime >= w.until; break;
            case WaitState::Kind::Unscaled: ready = frame > w.startFrame && unscaledTime >= w.until; break;
            case WaitState::Kind::Until: ready = w.condition && w.condition(); break;
        }
        if (ready) Resume(e);
    }
    runningRoutines = false;
    std::erase_if(routines, [](RoutineEntry& e) { return !e.owner || e.routine.Done(); });
    for (auto& e : newRoutines) routines.push_back(std::move(e));
    newRoutines.clear();
}

}  // namespace engine
