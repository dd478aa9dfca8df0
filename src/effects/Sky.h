#pragma once
// Drifts its object sideways at a constant speed (clouds).
#include "engine/core/Behaviour.h"

class Sky : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Sky)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(windSpeed)
    void Update() override;

    float windSpeed = 0;  // world units per second of scaled time; negative drifts left
};
