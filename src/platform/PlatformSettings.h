#pragma once
// On phones and tablets, when created: the frame rate follows the screen
// (capped at 60 on screens of 120 Hz and more) and frames are not tied to
// vertical sync. Elsewhere nothing changes.
#include "engine/core/Behaviour.h"

class PlatformSettings : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PlatformSettings)

    static constexpr int HIGH_REFRESH_RATE = 120;  // Hz; from here on the game asks for 60
    static constexpr int HIGH_REFRESH_TARGET = 60;

    void Awake() override;
    // Frames per second asked for on a screen of `refreshRate` Hz.
    static int TargetFrameRateFor(int refreshRate);
};
