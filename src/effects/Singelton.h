#pragma once
// Keeps the first object that carries it alive across scene loads; a copy
// in a later scene switches itself off and goes before its start step.
#include "engine/Behaviour.h"

class Singelton : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Singelton)
    void Awake() override;

    void SetUpSingelton();
};
