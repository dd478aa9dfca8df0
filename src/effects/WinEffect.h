#pragma once
// The level-won sound and effect.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class SFXManager;

class WinEffect : public engine::Behaviour {
public:
    ENGINE_COMPONENT(WinEffect)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(winVFXTemplate)
    void Start() override;

    std::string winVFXTemplate;          // template copied at this object's position
    engine::Ref<SFXManager> sFXManager;  // found at start

    void PlayWinEffect();
};
