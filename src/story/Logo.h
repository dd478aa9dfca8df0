#pragma once
// The splash logo: an interface image that fades in from transparent to its
// scene opacity over 3 s.
#include "engine/core/Behaviour.h"

class Logo : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Logo)

    static constexpr float FADE_SECONDS = 3;  // scaled time

    void Awake() override;
};
