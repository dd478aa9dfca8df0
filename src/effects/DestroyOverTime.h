#pragma once
// Removes its object a fixed time after the object is enabled; enabling it
// again later starts a fresh wait.
#include "engine/core/Behaviour.h"

class DestroyOverTime : public engine::Behaviour {
public:
    ENGINE_COMPONENT(DestroyOverTime)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(destroyInSeconds)
    void OnEnable() override;

    float destroyInSeconds = 1;  // seconds of scaled time

private:
    engine::Routine DestroyLater();
};
