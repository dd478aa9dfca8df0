#pragma once
// Clears the surviving backdrop and level music in a scene that must not
// show them (start screen, story scenes); the next scene that has them
// makes fresh ones.
#include "engine/core/Behaviour.h"

class ObjectDestroyer : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ObjectDestroyer)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(destroyBackground, destroyMusic)
    void Start() override;

    static constexpr const char* GAMEBACKGROUND = "Game Background";
    static constexpr const char* MUSIC = "Music";

    bool destroyBackground = false;
    bool destroyMusic = false;
};
