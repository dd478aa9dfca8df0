#pragma once
// A frame-rate cap for trying the game at a low frame rate, when created.
//
// Data keys: "limitFrameRate" (bool), "fpsLimit" (frames per second).
#include "engine/core/Behaviour.h"

class GameDebugging : public engine::Behaviour {
public:
    ENGINE_COMPONENT(GameDebugging)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(limitFrameRate, fpsLimit)

    bool limitFrameRate = false;
    int fpsLimit = 30;  // frames per second

    void Awake() override;
};
