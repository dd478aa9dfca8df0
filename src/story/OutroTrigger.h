#pragma once
// A trigger area that puts the companion of the final scene at the portal,
// with the portal effect, the first time the hero enters it.
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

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
