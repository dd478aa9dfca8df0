#pragma once
// A game behaviour: a component with per-frame, per-physics-step and contact
// hooks, and timed routines that end with it.
//
// Order within one frame (see Runtime::Frame):
//   Start          before the first FixedUpdate/Update after the behaviour woke
//   FixedUpdate    every fixed physics step (0.02 s of scaled time), then the
//                  physics step, then OnCollisionEnter2D and OnTriggerEnter2D /
//                  OnTriggerStay2D / OnTriggerExit2D in a stable order
//   Update         once per frame
//   routines       resumed after Update, then tweens advance
//   LateUpdate     after all Update calls and routines
// Hooks run only while the behaviour is enabled and its object active
// (contact hooks only while its object is active).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider;
struct Collision2D {
    Collider* collider = nullptr;       // the other collider
    Collider* otherCollider = nullptr;  // ours
};

class Behaviour : public Component {
public:
    bool IsBehaviour() const override { return true; }

    // One bit per overridable hook, in the order detail::HooksOf lists them.
    enum Hook : uint32_t {
        HOOK_START = 1u << 0,
        HOOK_UPDATE = 1u << 1,
        HOOK_LATE_UPDATE = 1u << 2,
        HOOK_FIXED_UPDATE = 1u << 3,
        HOOK_TRIGGER_ENTER = 1u << 4,
        HOOK_TRIGGER_STAY = 1u << 5,
        HOOK_TRIGGER_EXIT = 1u << 6,
        HOOK_COLLISION_ENTER = 1u << 7,
        HOOK_FOCUS = 1u << 8,
    };

    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter2D(Collider&) {}
    virtual void OnTriggerStay2D(Collider&) {}
    virtual void OnTriggerExit2D(Collider&) {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnApplicationFocus(bool) {}

    // Runs the routine at once up to its first wait; it then resumes between
    // frames. It ends with this behaviour.
    void StartRoutine(Routine routine);
    void StopAllRoutines();
    size_t RunningRoutines() const;

    bool Started() const { return started; }

private:
    friend class Scene;
    bool started = false;
};

}  // namespace engine
