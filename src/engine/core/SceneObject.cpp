/*
 * Keeps the object tree working: lookup by path, activity, transforms and re-parenting. Transforms
 * are stored relative to the parent, and world values are worked out on demand by walking up the
 * parents. A change of local transform, layer or parent stamps the object through Touch, while a
 * change of activity is pushed down the tree by RefreshActive and reported to the scene. An object
 * is owned by its parent's child list or, as a root, by the scene, and SetParent hands that
 * ownership over.
 */
#include "engine/core/SceneObject.h"

#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"

namespace engine {

namespace {
// Starts at 1, so the 0 a TweenState holds by default is not the id of an object.
uint64_t nextInstanceId = 1;
}

Object::Object() : life(new LifeToken), instanceId(nextInstanceId++) {}
// Tweens read this flag through their LifeHold, which is how they learn that the object is gone.
Object::~Object() { life->alive = false; }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // A component that is not attached yet only stores the flag.
    if (owner) owner->GetScene().OnObjectActiveChanged(*owner);
}

bool Component::IsActiveAndEnabled() const { return enabled && owner && owner->ActiveInHierarchy(); }

SceneObject::SceneObject(Scene& s, std::string n) : name(std::move(n)), scene(&s) {}
SceneObject::~SceneObject() = default;

// Takes the first child with a matching name at each level and never backtracks: if two children
// are called "a" and only the second has a "b", "a/b" gives null. An empty path looks for a child
// with an empty name.
SceneObject* SceneObject::Find(const std::string& path) const {
    const SceneObject* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const SceneObject* next = nullptr;
        for (auto& ch : cur->children)
            if (ch->name == part) {
                next = ch.get();
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(cur);
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    RefreshActive(parent ? parent->activeInHierarchy : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    bool now = activeSelf && parentActive;
    bool changed = now != activeInHierarchy;
    // Stored before the scene is told, so code run by the notification already reads the new
    // state.
    activeInHierarchy = now;
    // Wake parents before children, switch off children before parents.
    if (changed && now) scene->OnObjectActiveChanged(*this);
    for (auto& ch : children) ch->RefreshActive(now);
    if (changed && !now) scene->OnObjectActiveChanged(*this);
}

std::string SceneObject::LayerName() const { return Layers::Name(layer); }
void SceneObject::SetLayer(const std::string& layerName) {
    // An unknown layer name gives a negative index and leaves the layer as it is.
    if (const int index = Layers::Index(layerName); index >= 0 && index != layer) {
        layer = index;
        Touch();
    }
}

// Scales, rotates, then moves, and repeats this for each parent. With scale 2, rotation 90 and
// position (5,0,0), the point (1,0,0) becomes (2,0,0), (0,2,0) and then (5,2,0).
Vec3 SceneObject::TransformPoint(Vec3 p) const {
    Vec3 scaled{p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
    Vec3 rotated = scaled;
    if (localRotation != 0) {
        float r = localRotation * std::numbers::pi_v<float> / 180.0f;
        float c = std::cos(r), s = std::sin(r);
        rotated = {scaled.x * c - scaled.y * s, scaled.x * s + scaled.y * c, scaled.z};
    }
    Vec3 local = rotated + localPosition;
    return parent ? parent->TransformPoint(local) : local;
}

void SceneObject::SetPosition(Vec3 world) {
    if (!parent) {
        SetLocalPosition(world);
        return;
    }
    // Invert the parent's transform (scale and rotation about z).
    Vec3 pp = parent->Position();
    Vec3 d = world - pp;
    float r = -parent->Rotation() * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    Vec3 rot{d.x * c - d.y * s, d.x * s + d.y * c, d.z};
    Vec3 ps = parent->LossyScale();
    // An axis with a parent scale of zero cannot be divided back, so x and y become 0 and z keeps
    // its offset.
    SetLocalPosition({ps.x != 0 ? rot.x / ps.x : 0, ps.y != 0 ? rot.y / ps.y : 0, ps.z != 0 ? rot.z / ps.z : rot.z});
}

Vec3 SceneObject::ScaledByParents() const {
    Vec3 p = parent->LossyScale();
    return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    Vec3 world = Position();
    // Holds the object while it is in neither list; without it the erase would destroy it.
    std::unique_ptr<SceneObject> self;
    if (parent) {
        auto& sib = parent->children;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                sib.erase(it);
                break;
            }
    } else {
        self = scene->Release(this);
    }
    assert(self && "object not found under its parent");
    // The colliders below move with the object to its new parents.
    for (SceneObject* p = parent; p; p = p->parent) p->collidersBelow -= collidersBelow;
    parent = newParent;
    for (SceneObject* p = parent; p; p = p->parent) p->collidersBelow += collidersBelow;
    Touch();
    if (newParent) newParent->children.push_back(std::move(self));
    else scene->Adopt(std::move(self));
    if (worldPositionStays) SetPosition(world);
    // The hierarchy changed even when no activity does.
    scene->LookupsChanged();
    // Comes last, so the scene hears of a change of activity with the object already under its new
    // parent.
    RefreshActive(parent ? parent->activeInHierarchy : true);
}

Component& SceneObject::Attach(std::unique_ptr<Component> c) {
    // Set before Register, so the scene can reach the object through the component.
    c->owner = this;
    Component& ref = *c;
    components.push_back(std::move(c));
    scene->Register(&ref);
    return ref;
}

}  // namespace engine
