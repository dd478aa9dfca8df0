#pragma once
// A decorative gear that snaps on by a fixed angle, with a bounce, every few
// seconds of scaled time.
#include "engine/core/Behaviour.h"

class Gear : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Gear)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(rotationDegree, tweenDuration, loopDelay, timer)

    float rotationDegree = 20;   // degrees per turn, counter-clockwise
    float tweenDuration = 0.2f;  // seconds of one turn
    float loopDelay = 3;         // seconds between turns
    float timer = 0;             // seconds since the last turn

    void Start() override;
    void Update() override;

private:
    void TurnTo(float degrees);
};
