#pragma once
// The scene's answer to "is block highlighting on?", read from the stored
// option on every call so a change in the options applies at once.
#include "engine/core/Behaviour.h"

class PlayerSettings : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PlayerSettings)

    bool GetHighLightBlocks() const;
};
