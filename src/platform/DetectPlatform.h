#pragma once
// Records once, when created, whether the game runs on a phone or tablet.
#include "engine/core/Behaviour.h"

class DetectPlatform : public engine::Behaviour {
public:
    ENGINE_COMPONENT(DetectPlatform)

    bool mobile = false;

    void Awake() override;
    bool GetMobilePlatform() const { return mobile; }
};
