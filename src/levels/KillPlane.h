#pragma once
// The floor under the level that nothing passes: a hero below it dies (the
// level reloads), the goal creature too, and any other body or block below
// it is removed, so nothing falls for ever.
#include "engine/core/Behaviour.h"

class KillPlane : public engine::Behaviour {
public:
    ENGINE_COMPONENT(KillPlane)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(height)
    void FixedUpdate() override;

    float height = -2;  // world y; the level's bottom row is y = 0
};
