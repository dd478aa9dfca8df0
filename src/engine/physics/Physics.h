#pragma once
// 2D physics over Box2D: rigid bodies, box colliders, trigger areas with
// enter / stay / exit reports, collision-begin reports, line casts against
// layers and "does this collider touch a layer".
//
// Trigger areas are evaluated by the engine after each step from exact shape
// overlaps, for any pair of body kinds (Box2D itself only reports contacts
// that involve a moving body). Shapes that merely touch at an edge count as
// overlapping, so grid sensors are drawn a little inside their cell.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Layers.h"

class b2World;
class b2Body;
class b2Fixture;
struct b2AABB;

namespace engine {

class RigidBody;
class PhysicsWorld;

class Collider : public Component {
public:
    ENGINE_COMPONENT(BoxCollider)
    void Configure(PropReader& r) override;

    // Box in the object's local units, centred at `offset`; `cornerCut` bevels
    // the corners (world units) so a body slides over seams between boxes.
    Vec2 size{1, 1};
    Vec2 offset;
    float cornerCut = 0;
    bool isTrigger = false;

    // Any collider of these layers overlaps this one (triggers included).
    bool IsTouchingLayers(Layers::Mask mask) const;
    RigidBody* AttachedBody() const { return attachedBody; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    b2Body* body = nullptr;  // own static body, or the rigid body's
    b2Fixture* fixture = nullptr;
    RigidBody* attachedBody = nullptr;
    Vec3 syncedPosition;
    Vec3 syncedScale;
    float syncedRotation = 0;
    bool synced = false;
    uint64_t syncedStamp = 0;  // the owner's transform stamp at the last sync
    int listIndex = -1;
    // Unrotated plain boxes are compared directly instead of through Box2D's
    // general shape test (most grid colliders are such boxes).
    bool axisBox = false;
    Vec2 boxOffset, boxHalf, boxCenter;
    // Changed since the last trigger pass (moved, resized, new, re-layered):
    // only such colliders can start or stop an overlap.
    bool moved = true;
    bool queued = false;         // in the world's list of moved colliders
    bool listedTrigger = false;  // in the world's list of triggers
    int syncedLayer = -1;
    // Sits on or below an object with a rigid body: follows it after a step.
    bool followsBody = false;
    // Triggers: colliders currently overlapping, by instance id.
    struct Inside {
        uint64_t id;
        Ref<Collider> collider;
    };
    std::vector<Inside> inside;
    std::vector<Inside> next;  // scratch of the trigger pass
};

class RigidBody : public Component {
public:
    ENGINE_COMPONENT(RigidBody)
    void Configure(PropReader& r) override;

    enum class Kind { Dynamic, Kinematic, Static };
    Kind kind = Kind::Dynamic;
    float gravityScale = 1;
    float mass = 1;
    bool freezeRotation = true;
    bool freezeX = false;

    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    void SetGravityScale(float g);
    float GravityScale() const { return gravityScale; }
    // Rotation frozen always; `lockX` also freezes the x position.
    void SetConstraints(bool lockX);
    bool XLocked() const { return freezeX; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    b2Body* body = nullptr;
    float lockedX = 0;
    Vec3 writtenPosition;  // what the last step wrote into the object
    bool written = false;
    Vec2 pendingVelocity;
    std::vector<Collider*> attached;  // colliders with fixtures on `body`
};

struct LineHit {
    Collider* collider = nullptr;
    Vec2 point;
    float fraction = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();

    Vec2 gravity{0, -9.81f};

    // The first non-trigger collider of `mask` on the segment from a to b,
    // nearest to a (a collider containing a counts, at fraction 0).
    LineHit LineCast(Vec2 a, Vec2 b, Layers::Mask mask, bool hitTriggers = false) const;
    // Many short line casts inside one world box (a particle effect's moves
    // in a frame): the tree is searched once for the box, and each cast then
    // tests only the colliders found there. Valid until the next physics
    // change; each cast must lie inside the box and answers exactly what
    // LineCast would.
    class CastRegion {
    public:
        LineHit LineCast(Vec2 a, Vec2 b) const;

    private:
        friend class PhysicsWorld;
        std::vector<b2Fixture*> near;
        mutable std::vector<b2Fixture*> scratch;
    };
    // `region` is filled anew (its buffers are reused).
    void Region(Vec2 min, Vec2 max, Layers::Mask mask, CastRegion& region, bool hitTriggers = false) const;
    // Every collider of `mask` overlapping the world box.
    std::vector<Collider*> OverlapBox(Vec2 center, Vec2 size, Layers::Mask mask, bool hitTriggers = true) const;

    // One fixed step: sync moved objects into bodies, step, write bodies back,
    // then deliver collision and trigger reports.
    void Step(float dt);

    // Collider and body registration (from their OnEnable / OnDisable).
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(RigidBody& rb);
    void Remove(RigidBody& rb);

    size_t ColliderCount() const { return colliders.size() - colliderHoles; }
    // Exact overlap of two built colliders (edges in contact count).
    static bool ShapesOverlap(const Collider& a, const Collider& b);

private:
    struct ContactRecorder;
    void SyncCollider(Collider& c);
    void MarkMoved(Collider& c);
    void ListTriggers();
    void BuildFixture(Collider& c);
    void DestroyFixture(Collider& c);
    void UpdateTriggers();
    void DeliverTrigger(Collider& trigger, Collider& other, int kind);
    void DeliverCollisions();
    bool Sees(const Collider& a, const Collider& b) const;
    // The triggers that hold `c` inside, in list order.
    std::vector<Collider*> TriggersHolding(const Collider& c);
    void CloseUpColliders();
    // Fixtures of `mask` whose boxes overlap `box`, by one query of the tree.
    void Gather(const b2AABB& box, Layers::Mask mask, bool hitTriggers, std::vector<b2Fixture*>& near) const;

    std::unique_ptr<b2World> world;
    std::unique_ptr<ContactRecorder> recorder;
    std::vector<Collider*> colliders;  // null: removed, closed up at the next step
    size_t colliderHoles = 0;
    // Subsets of `colliders`, in its order: the passes of a step walk only
    // these.
    std::vector<Collider*> triggers;
    std::vector<Collider*> followers;  // on or below a rigid body
    std::vector<Collider*> movedList;  // changed since the last trigger pass
    std::vector<RigidBody*> bodies;
    uint64_t syncedColliderClock = 0;  // every collider was synced at this clock
    struct TriggerEvent;
    std::vector<TriggerEvent> triggerEvents;      // scratch of the trigger pass
    mutable std::vector<b2Fixture*> castScratch;  // of LineCast
};

// The physics world of the running engine.
PhysicsWorld& Physics();

}  // namespace engine
