#pragma once
// The trigger area of a spike field: the hero, an enemy or the goal
// creature entering it dies; anything entering it makes the spike sound.
#include "engine/core/Behaviour.h"

class SpikeSensor : public engine::Behaviour {
public:
    ENGINE_COMPONENT(SpikeSensor)

    void OnTriggerEnter2D(engine::Collider& other) override;
};
