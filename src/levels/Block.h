#pragma once
// Marks a scene object as a grid block; a floating block never falls.
#include "engine/core/Behaviour.h"

class Block : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Block)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(floatingBlock)
    void Awake() override;

    bool floatingBlock = false;
};
