#pragma once
// A scene object: name, tag, layer, transform (position, scale, rotation
// about z), parent and children, active flag, and its components.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

class SceneObject : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Scene& GetScene() const { return *scene; }
    SceneObject* Parent() const { return parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children; }
    SceneObject* Child(size_t index) const { return index < children.size() ? children[index].get() : nullptr; }
    // Finds a descendant by a "/"-separated path of names.
    SceneObject* Find(const std::string& path) const;

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    bool CompareTag(const std::string& t) const { return tag == t; }
    std::string LayerName() const;
    void SetLayer(const std::string& layerName);

    // Local transform, relative to the parent; rotation in degrees,
    // counter-clockwise. Changes go through the setters, which stamp the
    // object, so physics can pass over everything that did not move.
    Vec3 LocalPosition() const { return localPosition; }
    Vec3 LocalScale() const { return localScale; }
    float LocalRotation() const { return localRotation; }
    void SetLocalPosition(Vec3 p) {
        if (p == localPosition) return;
        localPosition = p;
        Touch();
    }
    void SetLocalScale(Vec3 s) {
        if (s == localScale) return;
        localScale = s;
        Touch();
    }
    void SetLocalRotation(float degrees) {
        if (degrees == localRotation) return;
        localRotation = degrees;
        Touch();
    }
    // Rises whenever the world transform may have changed: this object's or
    // a parent's local transform, or its parent. Equal stamps mean an
    // unchanged world transform.
    uint64_t TransformStamp() const {
        uint64_t s = stamp;
        for (const SceneObject* p = parent; p; p = p->parent) s = std::max(s, p->stamp);
        return s;
    }
    // Rises whenever an object with enabled colliders on it or below it
    // changes transform, parent or layer: while it holds still, no collider
    // has moved (clouds and sprites move every frame; the level stands).
    static uint64_t ColliderClock() { return colliderClock; }

    // World transform.
    // (Inline: physics and drawing ask every object every step, and most
    // objects are roots.)
    Vec3 Position() const { return parent ? parent->TransformPoint(localPosition) : localPosition; }
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const { return parent ? ScaledByParents() : localScale; }
    float Rotation() const { return parent ? parent->Rotation() + localRotation : localRotation; }
    Vec3 TransformPoint(Vec3 local) const;

    // Re-parents keeping the world position when worldPositionStays.
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // Self first, then descendants depth-first in hierarchy order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return;
        for (auto& c : components)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (auto& ch : children) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    // Self first, then up the parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    bool PendingDestroy() const { return pendingDestroy; }
    bool KeepsAcrossLoads() const { return keepAcrossLoads; }

private:
    friend class Scene;
    friend class PhysicsWorld;  // counts the colliders below each object
    Component& Attach(std::unique_ptr<Component> c);
    Vec3 ScaledByParents() const;
    void RefreshActive(bool parentActive);

    // Every stamp is new: one clock for all objects (scene objects live on
    // the main thread).
    void Touch() {
        stamp = ++transformClock;
        if (collidersBelow) colliderClock = stamp;
    }
    static inline uint64_t transformClock = 0;
    static inline uint64_t colliderClock = 0;
    uint32_t collidersBelow = 0;  // enabled colliders on this object and below

    Vec3 localPosition;
    Vec3 localScale = Vec3::One();
    float localRotation = 0;
    uint64_t stamp = 0;
    Scene* scene;
    SceneObject* parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool pendingDestroy = false;
    bool pendingDestroyNow = false;  // being torn down right now
    bool keepAcrossLoads = false;
};

}  // namespace engine
