#pragma once
// A trigger area that puts the companion of the final scene at the portal,
// with the portal effect, the first time the hero enters it.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class OutroTrigger : public engine::Behaviour {
public:
    ENGINE_COMPONENT(OutroTrigger)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(miniTuffin, portalTransform, effect)

    engine::Ref<engine::SceneObject> miniTuffin;       // scene data
    engine::Ref<engine::SceneObject> portalTransform;  // scene data: where the companion goes
    std::string effect;                                // template created there
    bool spawned = false;

    void OnTriggerEnter2D(engine::Collider& other) override;
};
