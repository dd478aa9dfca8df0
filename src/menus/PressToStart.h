#pragma once
// The start screen's first form: Submit (Enter, pad A) starts level 1,
// Cancel (Escape) quits.
#include "engine/Behaviour.h"

class PressToStart : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PressToStart)
    void Update() override;
};
