#pragma once
// A trigger area in front of the intro hero: while a block touches it the
// hero shows no walking animation (it still pushes).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class PlayerIntroMovement;

class IntroTuffinDetectWall : public engine::Behaviour {
public:
    ENGINE_COMPONENT(IntroTuffinDetectWall)

    engine::Ref<PlayerIntroMovement> introTuffin;

    void Awake() override;
    void OnTriggerStay2D(engine::Collider& other) override;
};
