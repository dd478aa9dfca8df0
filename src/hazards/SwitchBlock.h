#pragma once
// A marker that scenes carry on some blocks; it has no behaviour of its own.
#include "engine/core/Behaviour.h"

class SwitchBlock : public engine::Behaviour {
public:
    ENGINE_COMPONENT(SwitchBlock)

    void Start() override {}
    void Update() override {}
};
