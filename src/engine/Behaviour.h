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

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {

class Collider;
struct Collision2D {
    Collider* collider = nullptr;       // the other collider
    Collider* otherCollider = nullptr;  // ours
};

class Behaviour : public Component {
public:
    bool IsBehaviour() const override { return true; }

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
