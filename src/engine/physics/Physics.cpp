/*
 * Runs the engine's 2D physics on a Box2D world and carries positions and events between it and
 * the scene. Colliders and rigid bodies register themselves with the world when enabled. Step
 * first pushes changed scene transforms into Box2D, then steps it, writes the bodies' positions
 * back, syncs the colliders that ride on bodies, and only then calls the collision and trigger
 * callbacks. Box2D finds the solid contacts, while trigger overlaps are tracked here as a set per
 * trigger and compared from step to step. Line casts and box queries read the same fixture tree.
 */
#include "engine/physics/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
constexpr float DEG2RAD = std::numbers::pi_v<float> / 180.0f;
// BuildFixture stores the collider's address in the fixture's user data. That is no ownership, so
// the fixture must be gone before the collider is.
Collider* ColliderOf(const b2Fixture* f) { return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(f)->GetUserData().pointer); }
b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }

// Box2D's query callback over a lambda (queries run many times a step; no
// std::function in between).
template <class F>
struct QueryWith : b2QueryCallback {
    F f;
    explicit QueryWith(F fn) : f(std::move(fn)) {}
    bool ReportFixture(b2Fixture* fixture) override { return f(fixture); }
};
}  // namespace

// Notes new solid contacts while Box2D steps. The world is locked during that time, so bodies
// cannot be created or destroyed, and the callbacks have to wait for DeliverCollisions.
struct PhysicsWorld::ContactRecorder : b2ContactListener {
    struct Pair {
        Ref<Collider> a, b;
    };
    // Held as Ref, because a callback for one pair may destroy a collider of a later one.
    std::vector<Pair> begun;
    void BeginContact(b2Contact* contact) override {
        Collider* a = ColliderOf(contact->GetFixtureA());
        Collider* b = ColliderOf(contact->GetFixtureB());
        if (a && b && !a->isTrigger && !b->isTrigger) begun.push_back({a, b});
    }
};

// One report waiting for delivery. UpdateTriggers gathers them before calling anyone, so callbacks
// cannot disturb the comparison that produces them.
struct PhysicsWorld::TriggerEvent {
    Ref<Collider> trigger, other;
    int kind;  // 0 enter, 1 stay, 2 exit
};

// ---------------------------------------------------------------- Collider

void Collider::Configure(PropReader& r) {
    r.Read("size", size);
    r.Read("offset", offset);
    r.Read("cornerCut", cornerCut);
    r.Read("isTrigger", isTrigger);
}

void Collider::OnEnable() { Physics().Add(*this); }
void Collider::OnDisable() { Physics().Remove(*this); }

// Measures the present shapes instead of reading the stored trigger sets, and goes by mask alone
// without the table of meeting layers. The fixture's box may be larger than its shape, so it only
// picks candidates for ShapesOverlap. Other colliders of the same object do not count.
bool Collider::IsTouchingLayers(Layers::Mask mask) const {
    if (!fixture) return false;
    const b2AABB& box = fixture->GetAABB(0);
    Vec2 c{(box.lowerBound.x + box.upperBound.x) / 2, (box.lowerBound.y + box.upperBound.y) / 2};
    Vec2 s{box.upperBound.x - box.lowerBound.x, box.upperBound.y - box.lowerBound.y};
    for (Collider* other : Physics().OverlapBox(c, s, mask, true)) {
        if (other == this || other->OwnerPtr() == OwnerPtr()) continue;
        if (PhysicsWorld::ShapesOverlap(*this, *other)) return true;
    }
    return false;
}

// ---------------------------------------------------------------- RigidBody

void RigidBody::Configure(PropReader& r) {
    r.ReadEnum("kind", kind, {{"Dynamic", Kind::Dynamic}, {"Kinematic", Kind::Kinematic}, {"Static", Kind::Static}});
    r.Read("gravityScale", gravityScale);
    r.Read("mass", mass);
    r.Read("freezeRotation", freezeRotation);
    r.Read("freezeX", freezeX);
}

void RigidBody::OnEnable() { Physics().Add(*this); }
void RigidBody::OnDisable() {
    // Only switched off: the body survives until OnDestroy, and a later OnEnable switches it on
    // again.
    if (body) body->SetEnabled(false);
}
void RigidBody::OnDestroy() { Physics().Remove(*this); }

Vec2 RigidBody::Velocity() const {
    if (!body) return pendingVelocity;
    auto v = body->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody::SetVelocity(Vec2 v) {
    if (freezeX) v.x = 0;
    // Remembered for a body that does not exist yet: Velocity returns it until then, and Add
    // starts the body with it.
    pendingVelocity = v;
    if (body) body->SetLinearVelocity(B2(v));
}

void RigidBody::SetGravityScale(float g) {
    gravityScale = g;
    if (body) body->SetGravityScale(g);
}

void RigidBody::SetConstraints(bool lockX) {
    // The x to hold is taken only when the lock goes from off to on. Locking at x = 3 and calling
    // again at 3.1 still holds 3.
    if (lockX && !freezeX) lockedX = OwnerPtr() ? Owner().Position().x : 0;
    freezeX = lockX;
    if (lockX && body) {
        auto v = body->GetLinearVelocity();
        body->SetLinearVelocity({0, v.y});
    }
}

// ---------------------------------------------------------------- world

PhysicsWorld::PhysicsWorld()
    : world(std::make_unique<b2World>(b2Vec2(0, -9.81f))), recorder(std::make_unique<ContactRecorder>()) {
    world->SetContactListener(recorder.get());
}

// Box2D keeps the listener as a bare pointer, so it is taken away before the members are
// destroyed.
PhysicsWorld::~PhysicsWorld() { world->SetContactListener(nullptr); }

void PhysicsWorld::Add(RigidBody& rb) {
    if (rb.body) {
        rb.body->SetEnabled(true);
        return;
    }
    b2BodyDef def;
    def.type = rb.kind == RigidBody::Kind::Dynamic     ? b2_dynamicBody
               : rb.kind == RigidBody::Kind::Kinematic ? b2_kinematicBody
                                                       : b2_staticBody;
    Vec3 p = rb.Owner().Position();
    def.position.Set(p.x, p.y);
    def.angle = rb.Owner().Rotation() * DEG2RAD;
    def.fixedRotation = rb.freezeRotation;
    def.gravityScale = rb.gravityScale;
    def.linearVelocity = B2(rb.pendingVelocity);
    def.allowSleep = false;
    rb.body = world->CreateBody(&def);
    // Makes the next Step place the body from the scene, as there is no written position to
    // compare with yet.
    rb.written = false;
    if (rb.freezeX) rb.lockedX = p.x;
    bodies.push_back(&rb);
}

void PhysicsWorld::Remove(RigidBody& rb) {
    if (!rb.body) return;
    // Colliders still on the body lose their fixtures with it.
    for (Collider* c : rb.attached) {
        // DestroyBody frees the fixtures itself, so the pointers are cleared first to keep
        // DestroyFixture from freeing them a second time.
        c->fixture = nullptr;
        c->body = nullptr;
    }
    rb.attached.clear();
    world->DestroyBody(rb.body);
    rb.body = nullptr;
    std::erase(bodies, &rb);
}

void PhysicsWorld::Add(Collider& c) {
    if (c.listIndex >= 0) return;
    c.attachedBody = c.Owner().GetComponent<RigidBody>();
    if (c.attachedBody) {
        // The collider may be enabled before its body, so the body is created on demand; the
        // body's own OnEnable then finds it existing.
        if (!c.attachedBody->body) Add(*c.attachedBody);
        // Box2D keeps the fixtures of a disabled body out of its tree, where queries would miss
        // them.
        c.attachedBody->body->SetEnabled(true);
        c.body = c.attachedBody->body;
        c.attachedBody->attached.push_back(&c);
    } else {
        // A collider without a RigidBody gets a static body of its own, created at the origin and
        // placed by SyncCollider.
        b2BodyDef def;
        def.type = b2_staticBody;
        c.body = world->CreateBody(&def);
    }
    c.synced = false;
    // Becomes true when this object or a parent has a RigidBody. Such colliders move when Step
    // writes the bodies back, so they must be synced again after it.
    c.followsBody = false;
    for (const SceneObject* o = c.OwnerPtr(); o && !c.followsBody; o = o->Parent())
        c.followsBody = o->GetComponent<RigidBody>() != nullptr;
    // With synced false this builds the fixture and queues the collider as moved, so the next
    // trigger pass measures it.
    SyncCollider(c);
    c.listIndex = int(colliders.size());
    colliders.push_back(&c);
    for (SceneObject* o = c.OwnerPtr(); o; o = o->parent) ++o->collidersBelow;
    c.listedTrigger = c.isTrigger;
    if (c.isTrigger) triggers.push_back(&c);
    if (c.followsBody) followers.push_back(&c);
}

// Rebuilds the list after an isTrigger flag was changed during play; listedTrigger records what
// the list was built from. Empty slots left by Remove are skipped.
void PhysicsWorld::ListTriggers() {
    triggers.clear();
    for (Collider* c : colliders) {
        if (!c) continue;
        c->listedTrigger = c->isTrigger;
        if (c->isTrigger) triggers.push_back(c);
    }
}

// The order matters: exits are reported first, while fixture, body and lists are still whole, and
// only then is the collider taken apart.
void PhysicsWorld::Remove(Collider& c) {
    if (c.listIndex < 0) return;
    // Report exits while both objects still exist, in list order.
    const uint64_t id = c.InstanceId();
    // Walks a separate list of the holders, since a callback may change the triggers. The entry is
    // erased before its report, so a nested Remove does not report the same exit again.
    for (Collider* t : TriggersHolding(c)) {
        if (!t->isTrigger || t == &c) continue;
        auto it = std::find_if(t->inside.begin(), t->inside.end(), [&](auto& in) { return in.id == id; });
        if (it != t->inside.end()) {
            t->inside.erase(it);
            DeliverTrigger(*t, c, 2);
        }
    }
    // Moved out first, so callbacks find this trigger's set already empty.
    auto mine = std::move(c.inside);
    c.inside.clear();
    for (auto& in : mine)
        if (Collider* o = in.collider.Get()) DeliverTrigger(c, *o, 2);

    DestroyFixture(c);
    if (!c.attachedBody && c.body) world->DestroyBody(c.body);
    // A body removed first has let go of its colliders already.
    if (c.attachedBody && c.body) std::erase(c.attachedBody->attached, &c);
    c.body = nullptr;
    c.attachedBody = nullptr;
    for (SceneObject* o = c.OwnerPtr(); o; o = o->parent) --o->collidersBelow;
    if (c.listedTrigger) std::erase(triggers, &c);
    if (c.followsBody) std::erase(followers, &c);
    if (c.queued) std::erase(movedList, &c);
    // Back as new: enabled again, it is synced and measured afresh.
    c.listedTrigger = c.queued = false;
    c.moved = true;
    // The slot is left empty and the list closed up before the next pass
    // over it: a scene teardown removes every collider, and closing up each
    // time would move the rest of the list for every one.
    colliders[c.listIndex] = nullptr;
    ++colliderHoles;
    c.listIndex = -1;
}

std::vector<Collider*> PhysicsWorld::TriggersHolding(const Collider& c) {
    const uint64_t id = c.InstanceId();
    std::vector<Collider*> found;
    for (Collider* t : triggers)
        if (std::any_of(t->inside.begin(), t->inside.end(), [&](auto& in) { return in.id == id; })) found.push_back(t);
    return found;
}

void PhysicsWorld::CloseUpColliders() {
    if (colliderHoles == 0) return;
    std::erase(colliders, nullptr);
    // Closing up shifts the later entries, so each listIndex is written anew; Remove relies on it
    // to find the slot.
    for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->listIndex = int(i);
    colliderHoles = 0;
}

void PhysicsWorld::DestroyFixture(Collider& c) {
    if (c.fixture && c.body) c.body->DestroyFixture(c.fixture);
    c.fixture = nullptr;
}

void PhysicsWorld::BuildFixture(Collider& c) {
    DestroyFixture(c);
    Vec3 s = c.Owner().LossyScale();
    float sx = std::fabs(s.x), sy = std::fabs(s.y);
    // Half extents ignore the sign of the scale: width 2 at scale -1.5 gives 1.5. The floor of
    // 0.005 keeps a zero size from making a polygon without area.
    float hx = std::max(0.005f, c.size.x * sx / 2), hy = std::max(0.005f, c.size.y * sy / 2);
    // Offset in the body's frame: own static bodies sit at the object's
    // position, rigid bodies too; mirrored scale mirrors the offset.
    b2Vec2 center(c.offset.x * s.x, c.offset.y * s.y);
    b2PolygonShape shape;
    // Held to 0.9 of the smaller half extent, so that each side keeps some length between its two
    // cut corners.
    float cut = std::min({c.cornerCut, hx * 0.9f, hy * 0.9f});
    c.boxOffset = {center.x, center.y};
    c.boxHalf = {hx, hy};
    // Lets ShapesOverlap use plain box arithmetic: no corners are cut, and the body sits on this
    // very object, so the offset is measured from its position.
    c.axisBox = cut <= 0 && (!c.attachedBody || c.attachedBody->OwnerPtr() == c.OwnerPtr());
    if (cut > 0) {
        // Counter-clockwise from the bottom left. With half extents of 0.5 and a cut of 0.1 it
        // begins (-0.4, -0.5), (0.4, -0.5), (0.5, -0.4).
        b2Vec2 v[8] = {{-hx + cut, -hy}, {hx - cut, -hy}, {hx, -hy + cut}, {hx, hy - cut},
                       {hx - cut, hy},   {-hx + cut, hy}, {-hx, hy - cut}, {-hx, -hy + cut}};
        for (auto& p : v) p += center;
        shape.Set(v, 8);
    } else {
        shape.SetAsBox(hx, hy, center, 0);
    }
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = c.isTrigger;
    def.friction = 0;
    def.restitution = 0;
    def.density = 1;
    static_assert(Layers::MAX <= 8 * sizeof(def.filter.categoryBits), "every layer needs a bit of Box2D's filter");
    // Layer 4 becomes the value 16. Narrowing to 16 bits loses nothing for a valid index, as the
    // assertion above ties MAX to the filter's width.
    def.filter.categoryBits = uint16_t(Layers::Bit(c.Owner().layer));
    // Trigger overlaps are the engine's own; Box2D contacts are for solids.
    def.filter.maskBits = c.isTrigger ? 0 : uint16_t(Layers::InteractMask(c.Owner().layer));
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture = c.body->CreateFixture(&def);
    // Creating a fixture makes Box2D work out the mass from the density again, so the RigidBody's
    // own mass has to be set after it. The centre of mass goes to the body's origin, and with zero
    // inertia contacts do not make it spin.
    if (c.attachedBody && c.body->GetType() == b2_dynamicBody) {
        b2MassData md;
        c.body->GetMassData(&md);
        md.mass = c.attachedBody->mass;
        md.center = b2Vec2(0, 0);
        md.I = 0;
        c.body->SetMassData(&md);
    }
    c.syncedScale = s;
}

void PhysicsWorld::SyncCollider(Collider& c) {
    // Most colliders sit still: an unchanged stamp spares the world
    // transform maths.
    const uint64_t stamp = c.Owner().TransformStamp();
    if (c.fixture && c.synced && stamp == c.syncedStamp && c.syncedLayer == c.Owner().layer) return;
    c.syncedStamp = stamp;
    Vec3 p = c.Owner().Position();
    Vec3 s = c.Owner().LossyScale();
    float r = c.Owner().Rotation();
    // A new stamp need not mean a different world transform, so the values themselves are compared
    // before any work is done.
    bool changed = !c.fixture || !c.synced || !(s == c.syncedScale) || !(p == c.syncedPosition) || r != c.syncedRotation ||
                   c.syncedLayer != c.Owner().layer;
    if (!changed) return;
    MarkMoved(c);
    c.syncedLayer = c.Owner().layer;
    if (!c.fixture || !c.synced || !(s == c.syncedScale)) BuildFixture(c);
    // Only a static body of the collider's own is placed here; placing a RigidBody's body is left
    // to Step.
    if (!c.attachedBody && (!c.synced || !(p == c.syncedPosition) || r != c.syncedRotation))
        c.body->SetTransform(b2Vec2(p.x, p.y), r * DEG2RAD);
    c.syncedPosition = p;
    c.syncedRotation = r;
    c.synced = true;
    // boxOffset comes from BuildFixture, so this has to follow it. The sum holds for an unrotated
    // box, the only case in which ShapesOverlap reads it.
    c.boxCenter = Vec2(p.x, p.y) + c.boxOffset;
}

void PhysicsWorld::MarkMoved(Collider& c) {
    c.moved = true;
    // queued keeps a collider from entering movedList twice. Both flags stay up until
    // UpdateTriggers has finished measuring.
    if (!c.queued) {
        c.queued = true;
        movedList.push_back(&c);
    }
}

void PhysicsWorld::Step(float dt) {
    // Closes the holes first, so the sync loop below can use each entry without a null check.
    CloseUpColliders();
    world->SetGravity(B2(gravity));
    // Objects moved by code (tweens, teleports) carry their bodies along.
    for (RigidBody* rb : bodies) {
        if (!rb->body || !rb->body->IsEnabled()) continue;
        Vec3 p = rb->Owner().Position();
        // A position other than the one last written back means that code moved the object.
        // Written at x = 4 and found at 5, the body jumps to 5, and a frozen x is held there from
        // now on.
        if (!rb->written || !(p == rb->writtenPosition)) {
            rb->body->SetTransform(b2Vec2(p.x, p.y), rb->Owner().Rotation() * DEG2RAD);
            if (rb->freezeX) rb->lockedX = p.x;
        }
        rb->body->SetGravityScale(rb->gravityScale);
        if (rb->freezeX) {
            auto v = rb->body->GetLinearVelocity();
            rb->body->SetLinearVelocity({0, v.y});
        }
    }
    // Nothing that carries a collider moved since the last step: the level
    // stands still around the bodies, which are synced after the step.
    if (SceneObject::ColliderClock() != syncedColliderClock) {
        bool triggersChanged = false;
        for (Collider* c : colliders) {
            SyncCollider(*c);
            triggersChanged |= c->isTrigger != c->listedTrigger;
        }
        if (triggersChanged) ListTriggers();
    }

    recorder->begun.clear();
    world->Step(dt, 8, 3);

    for (RigidBody* rb : bodies) {
        if (!rb->body || !rb->body->IsEnabled() || rb->kind == RigidBody::Kind::Static) continue;
        b2Vec2 bp = rb->body->GetPosition();
        // Zero sideways velocity at the start is not enough, as contacts can still push the body
        // during the step, so x is put back.
        if (rb->freezeX && bp.x != rb->lockedX) {
            bp.x = rb->lockedX;
            rb->body->SetTransform(bp, rb->body->GetAngle());
        }
        SceneObject& o = rb->Owner();
        Vec3 cur = o.Position();
        o.SetPosition({bp.x, bp.y, cur.z});
        if (!rb->freezeRotation) o.SetLocalRotation(rb->body->GetAngle() / DEG2RAD);
        // Read back from the object instead of taken from bp: the next Step compares exactly, and
        // a parent's transform may round the value.
        rb->writtenPosition = o.Position();
        rb->written = true;
    }
    // Children of moved bodies follow before the overlaps are measured.
    for (Collider* c : followers) SyncCollider(*c);
    // Taken after the writes above, so they do not count as a change, and before the callbacks, so
    // that what those move is picked up by the next Step.
    syncedColliderClock = SceneObject::ColliderClock();

    DeliverCollisions();
    UpdateTriggers();
}

void PhysicsWorld::DeliverCollisions() {
    auto begun = std::move(recorder->begun);
    recorder->begun.clear();
    for (auto& pair : begun) {
        Collider* a = pair.a.Get();
        Collider* b = pair.b.Get();
        if (!a || !b) continue;
        auto send = [](Collider& self, Collider& other) {
            if (!self.OwnerPtr() || !self.Owner().ActiveInHierarchy()) return;
            Collision2D info{&other, &self};
            for (auto& comp : self.Owner().Components())
                if ((comp->Hooks() & Behaviour::HOOK_COLLISION_ENTER) && comp->Live())
                    static_cast<Behaviour&>(*comp).OnCollisionEnter2D(info);
        };
        send(*a, *b);
        // The first side's callbacks may have destroyed either collider, so both are looked up
        // again.
        if (pair.a.Get() && pair.b.Get()) send(*b, *a);
    }
}

// Colliders of one object or one body do not see each other, whatever the layer table says.
bool PhysicsWorld::Sees(const Collider& a, const Collider& b) const {
    if (&a == &b || a.OwnerPtr() == b.OwnerPtr()) return false;
    if (a.attachedBody && a.attachedBody == b.attachedBody) return false;
    return Layers::Interact(a.Owner().layer, b.Owner().layer);
}

bool PhysicsWorld::ShapesOverlap(const Collider& a, const Collider& b) {
    if (a.axisBox && b.axisBox && a.syncedRotation == 0 && b.syncedRotation == 0) {
        // Same answer as Box2D's test: the boxes plus their skins
        // (b2_polygonRadius each) are closer than 10 epsilon.
        float gx = std::max(0.0f, std::fabs(a.boxCenter.x - b.boxCenter.x) - (a.boxHalf.x + b.boxHalf.x));
        float gy = std::max(0.0f, std::fabs(a.boxCenter.y - b.boxCenter.y) - (a.boxHalf.y + b.boxHalf.y));
        // With Box2D's skin of 0.01 this is about 0.02: two level boxes of half width 0.5 overlap
        // with centres 1.01 apart (gap 0.01) but not at 1.03.
        float reach = 2 * b2_polygonRadius + 10 * b2_epsilon;
        return gx * gx + gy * gy < reach * reach;
    }
    return b2TestOverlap(a.fixture->GetShape(), 0, b.fixture->GetShape(), 0, a.body->GetTransform(), b.body->GetTransform());
}

// Works in three passes: fill next for the triggers, turn its difference from inside into events,
// then deliver them.
void PhysicsWorld::UpdateTriggers() {
    // A pair of triggers is measured once, by the older one.
    auto owns = [](const Collider& t, const Collider& o) { return !o.isTrigger || t.InstanceId() < o.InstanceId(); };

    // Only a collider that changed since the last pass can begin or end an
    // overlap: moved triggers measure afresh, the others keep what they had
    // and learn of the changed colliders near them.
    size_t stillTriggers = 0;
    for (Collider* t : triggers) {
        if (!t->fixture) continue;
        t->next.clear();
        if (t->moved) {
            QueryWith q([&](b2Fixture* f) {
                Collider* o = ColliderOf(f);
                if (o && o->fixture && Sees(*t, *o) && owns(*t, *o) && ShapesOverlap(*t, *o))
                    t->next.push_back({o->InstanceId(), o});
                return true;
            });
            world->QueryAABB(&q, t->fixture->GetAABB(0));
            continue;
        }
        ++stillTriggers;
        // (What is kept is moved out: the diff below reads only the ids of
        // kept entries from the old list.)
        for (auto& in : t->inside) {
            Collider* o = in.collider.Get();
            if (!o || !o->fixture) continue;
            // A collider stays unmeasured when neither side moved; one that moved has to pass the
            // tests again.
            if (!o->moved || (Sees(*t, *o) && ShapesOverlap(*t, *o))) t->next.push_back(std::move(in));
        }
    }
    // Only triggers that stood still learn from the moved colliders; after a
    // load every trigger is new and has measured already.
    if (stillTriggers)
        for (Collider* m : movedList) {
            if (!m->fixture) continue;
            QueryWith q([&](b2Fixture* f) {
                Collider* t = ColliderOf(f);
                if (!t || !t->fixture || !t->isTrigger || t->moved || !Sees(*t, *m) || !owns(*t, *m) || !ShapesOverlap(*t, *m))
                    return true;
                t->next.push_back({m->InstanceId(), m});
                return true;
            });
            world->QueryAABB(&q, m->fixture->GetAABB(0));
        }
    // Cleared only now, because both passes above read moved to decide which side measures.
    for (Collider* m : movedList) m->moved = m->queued = false;
    movedList.clear();

    std::vector<TriggerEvent>& events = triggerEvents;
    events.clear();
    for (Collider* t : triggers) {
        if (!t->fixture) continue;
        auto& found = t->next;
        // The diff below needs both sets in id order. Duplicates arise when a moved collider is
        // kept from the old set and then found again through movedList.
        std::sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.id < y.id; });
        found.erase(std::unique(found.begin(), found.end(), [](auto& x, auto& y) { return x.id == y.id; }), found.end());
        // Diff against the previous step's set (both sorted by id).
        size_t i = 0, j = 0;
        auto& old = t->inside;
        // Old ids 2 and 5 against found ids 5 and 9 give an exit for 2, a stay for 5 and an enter
        // for 9.
        while (i < old.size() || j < found.size()) {
            if (j == found.size() || (i < old.size() && old[i].id < found[j].id)) {
                events.push_back({t, std::move(old[i].collider), 2});
                ++i;
            } else if (i == old.size() || found[j].id < old[i].id) {
                events.push_back({t, found[j].collider, 0});
                ++j;
            } else {
                events.push_back({t, found[j].collider, 1});
                ++i;
                ++j;
            }
        }
        // The new set is in place before the callbacks below run, so a Remove called from one
        // edits the current state. Swapping also lets both vectors keep their memory.
        std::swap(old, found);
    }

    for (auto& e : events) {
        Collider* t = e.trigger.Get();
        Collider* o = e.other.Get();
        if (!t || !o) continue;
        // A report made stale by an earlier callback (switched off, left) is dropped.
        bool inside = std::any_of(t->inside.begin(), t->inside.end(), [&](auto& in) { return in.id == o->InstanceId(); });
        // An exit needs the collider to be out of the set, an enter or stay needs it in.
        if ((e.kind == 2) == inside) continue;
        DeliverTrigger(*t, *o, e.kind);
    }
    events.clear();
}

void PhysicsWorld::DeliverTrigger(Collider& trigger, Collider& other, int kind) {
    const uint32_t hook = kind == 0   ? Behaviour::HOOK_TRIGGER_ENTER
                          : kind == 1 ? Behaviour::HOOK_TRIGGER_STAY
                                      : Behaviour::HOOK_TRIGGER_EXIT;
    auto send = [kind, hook](Collider& self, Collider& arg) {
        if (!self.OwnerPtr() || !self.Owner().ActiveInHierarchy()) return;
        const auto& comps = self.Owner().Components();
        // Goes by index, since a callback may add a component and so move the list's storage.
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* comp = comps[i].get();
            // The bit is checked first, because the cast below is right only for a Behaviour.
            if (!(comp->Hooks() & hook) || !comp->Live()) continue;
            auto& b = static_cast<Behaviour&>(*comp);
            if (kind == 0) b.OnTriggerEnter2D(arg);
            else if (kind == 1) b.OnTriggerStay2D(arg);
            else b.OnTriggerExit2D(arg);
        }
    };
    // The trigger's side is told first and may destroy the other collider, which is told only if
    // it still exists.
    Ref<Collider> keepOther(&other);
    send(trigger, other);
    if (keepOther.Get()) send(other, trigger);
}

namespace {
b2AABB SegmentBox(b2Vec2 start, b2Vec2 end) {
    b2AABB box;
    // The margin gives a level or upright segment a box with some thickness.
    box.lowerBound = b2Min(start, end) - b2Vec2(0.001f, 0.001f);
    box.upperBound = b2Max(start, end) + b2Vec2(0.001f, 0.001f);
    return box;
}

// The cast among fixtures that hold every one the segment can touch: each
// is tested against the start point and the segment the way Box2D's own ray
// cast tests them. The winner is fixed by fraction, then instance id, so the
// answer depends neither on the order nor on spare fixtures in `near`.
LineHit CastAmong(const std::vector<b2Fixture*>& near, Vec2 a, Vec2 b) {
    const b2Vec2 start = B2(a), end = B2(b);
    // A segment that starts inside a collider hits it at once.
    Collider* inside = nullptr;
    for (b2Fixture* f : near) {
        Collider* c = ColliderOf(f);
        if (f->TestPoint(start) && (!inside || c->InstanceId() < inside->InstanceId())) inside = c;
    }
    // The lowest instance id wins when several colliders hold the start. Box2D's ray cast does not
    // hit a polygon from within, so this case needs its own test.
    if (inside) return {inside, a, 0};
    LineHit best;
    if (a == b) return best;

    b2RayCastInput input;
    input.p1 = start;
    input.p2 = end;
    input.maxFraction = 1;
    for (b2Fixture* f : near) {
        b2RayCastOutput output;
        if (!f->RayCast(&output, input, 0)) continue;
        Collider* c = ColliderOf(f);
        const float fraction = output.fraction;
        // The nearest hit wins, then the lower id: of two hits at 0.4 with ids 9 and 3, the one
        // with id 3 stays.
        if (best.collider &&
            (fraction > best.fraction || (fraction == best.fraction && c->InstanceId() > best.collider->InstanceId())))
            continue;
        // The hit lies that fraction of the way along: from (0, 0) to (10, 0), 0.4 gives (4, 0).
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        best = {c, {point.x, point.y}, fraction};
    }
    return best;
}
}  // namespace

// Yields candidates only: Box2D's tree uses enlarged boxes, so near may hold fixtures that lie
// outside the box. Layer and trigger filters are applied here, and CastAmong does not check them
// again.
void PhysicsWorld::Gather(const b2AABB& box, Layers::Mask mask, bool hitTriggers, std::vector<b2Fixture*>& near) const {
    near.clear();
    QueryWith query([&](b2Fixture* f) {
        const Collider* c = ColliderOf(f);
        if (c && c->fixture && (mask & Layers::Bit(c->Owner().layer)) && (hitTriggers || !c->isTrigger)) near.push_back(f);
        return true;
    });
    world->QueryAABB(&query, box);
}

LineHit PhysicsWorld::LineCast(Vec2 a, Vec2 b, Layers::Mask mask, bool hitTriggers) const {
    // One query of the tree over the segment's box gathers every fixture the
    // segment can touch (their boxes hold their shapes).
    Gather(SegmentBox(B2(a), B2(b)), mask, hitTriggers, castScratch);
    // castScratch is reused by later calls to spare an allocation, so its contents last only until
    // the next LineCast.
    return CastAmong(castScratch, a, b);
}

// Gathers once for many casts. The region keeps bare fixture pointers, so it holds good only while
// those fixtures exist and the colliders stay put, and only for segments between min and max.
void PhysicsWorld::Region(Vec2 min, Vec2 max, Layers::Mask mask, CastRegion& region, bool hitTriggers) const {
    b2AABB box;
    box.lowerBound = B2(min) - b2Vec2(0.001f, 0.001f);
    box.upperBound = B2(max) + b2Vec2(0.001f, 0.001f);
    Gather(box, mask, hitTriggers, region.near);
}

LineHit PhysicsWorld::CastRegion::LineCast(Vec2 a, Vec2 b) const {
    // A fixture the segment touches has its shape, so its box, on the
    // segment's box: the others are left out before the exact tests.
    const b2AABB box = SegmentBox(B2(a), B2(b));
    scratch.clear();
    for (b2Fixture* f : near)
        if (b2TestOverlap(f->GetAABB(0), box)) scratch.push_back(f);
    return CastAmong(scratch, a, b);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vec2 center, Vec2 size, Layers::Mask mask, bool hitTriggers) const {
    std::vector<Collider*> out;
    b2PolygonShape probe;
    probe.SetAsBox(size.x / 2, size.y / 2);
    b2Transform xf(B2(center), b2Rot(0));
    struct Query : b2QueryCallback {
        std::vector<Collider*>* out;
        Layers::Mask mask;
        bool hitTriggers;
        const b2PolygonShape* probe;
        const b2Transform* xf;
        bool ReportFixture(b2Fixture* f) override {
            Collider* c = ColliderOf(f);
            if (!c || !c->fixture || !(mask & Layers::Bit(c->Owner().layer)) || (!hitTriggers && c->isTrigger)) return true;
            // The tree's boxes are enlarged, so the shape itself is tested as well, under its
            // body's transform.
            if (b2TestOverlap(probe, 0, f->GetShape(), 0, *xf, f->GetBody()->GetTransform())) out->push_back(c);
            return true;
        }
    } q;
    q.out = &out;
    q.mask = mask;
    q.hitTriggers = hitTriggers;
    q.probe = &probe;
    q.xf = &xf;
    b2AABB box;
    box.lowerBound = B2(center - size * 0.5f);
    box.upperBound = B2(center + size * 0.5f);
    world->QueryAABB(&q, box);
    // The order of a tree query depends on how the tree was built; sorting by instance id gives
    // callers a fixed order.
    std::sort(out.begin(), out.end(), [](Collider* x, Collider* y) { return x->InstanceId() < y->InstanceId(); });
    return out;
}

}  // namespace engine
