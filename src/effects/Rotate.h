#pragma once
// Spins its object about its own z axis at a constant rate (gears).
#include "engine/core/Behaviour.h"

class Rotate : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Rotate)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(rotationSpeed)
    void Update() override;

    float rotationSpeed = 10;  // degrees per second of scaled time; positive turns counter-clockwise
};
