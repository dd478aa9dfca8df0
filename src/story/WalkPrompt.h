#pragma once
// The walk prompt of the story scenes, where the hero waits for the player
// and a newcomer may take the scene for a film: once the hero is free to
// move and no input has come for `idleSeconds`, `prompt` (the key picture of
// the device in use and a "walk" line) is switched on; it goes off as soon
// as the hero walks or is held again. Shown and hidden by activation, so the
// prompt's own displays (a slide-in, a growing picture) run on each show.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class EndCollision;

class WalkPrompt : public engine::Behaviour {
public:
    ENGINE_COMPONENT(WalkPrompt)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(hero, prompt, idleSeconds)

    engine::Ref<engine::SceneObject> hero;    // scene data: the intro hero or the hero
    engine::Ref<engine::SceneObject> prompt;  // scene data: switched on and off
    float idleSeconds = 3;                    // seconds of scaled time without input before it shows
    float idle = 0;                           // seconds of scaled time since the last input

    void Awake() override;
    void Update() override;

    // The hero stands on the ground and obeys input.
    bool HeroFree() const;
    // The hero walks on the player's input in this step.
    bool HeroWalks() const;

private:
    engine::Ref<EndCollision> ending;  // found: the ending holds the hero once it is reached
};
