#pragma once
// Grid gravity for one block: a trigger area covering the cell below the
// block reports whether that cell is occupied, and while it is free the
// block's root steps down exactly one unit at a time.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SFXManager;

class MoveBlock : public engine::Behaviour {
public:
    ENGINE_COMPONENT(MoveBlock)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(parentBlockTransform, blockMoveDuration, safetyTime)

    engine::Ref<SFXManager> sfxManager;
    // The block's root: the object that is moved.
    engine::Ref<engine::SceneObject> parentBlockTransform;
    float blockMoveDuration = 0.2f;  // seconds of scaled time per one-unit step
    float safetyTime = 0.01f;        // extra seconds after a step before the next check
    bool isDetection = false;        // off until the level assembly switches gravity on
    bool colliding = false;          // sticky: set by any stay, cleared by a non-collectable leaving
    bool moving = false;
    bool floating = false;

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerStay2D(engine::Collider& other) override;
    void OnTriggerExit2D(engine::Collider& other) override;

    void SetDetectionActive() { isDetection = true; }
    void SetDetectionInactive() { isDetection = false; }
    void SetFloatingBlock() { floating = true; }
    // Diagnostics only: white while something is below, red while free.
    void ColorizeBlocksForDebugging();

private:
    engine::Routine Wait();
};
