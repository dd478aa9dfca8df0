#pragma once
// Marks the object that holds the hero's effects, so they can be found by type.
#include "engine/core/Behaviour.h"

class PlayerVFX : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PlayerVFX)
};
