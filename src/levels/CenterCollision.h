#pragma once
// A small trigger at the goal creature's centre: a block overlapping it for
// `baseTimer` seconds of physics steps crushes the creature.
#include "engine/core/Behaviour.h"

class CenterCollision : public engine::Behaviour {
public:
    ENGINE_COMPONENT(CenterCollision)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(baseTimer)

    float baseTimer = 0.1f;  // seconds of overlap
    float timer = 0.1f;

    void Awake() override { timer = baseTimer; }
    void OnTriggerEnter2D(engine::Collider& other) override;
    void OnTriggerStay2D(engine::Collider& other) override;
    void OnTriggerExit2D(engine::Collider& other) override;
    void StartTimer();
    void ResetTimer() { timer = baseTimer; }

private:
    void Count(engine::Collider& other);
};
