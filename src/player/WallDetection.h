#pragma once
// Tells the hero whether it walks against a block or a spike (only the
// walking animation cares).
#include "engine/core/Behaviour.h"

class WallDetection : public engine::Behaviour {
public:
    ENGINE_COMPONENT(WallDetection)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(castLength)
    void FixedUpdate() override;

    float castLength = 0.1f;
};
