#pragma once
// The mirror: a figure that walks into it vanishes with a pop, the spawn
// effect where it stood and the heart-break feedback; the hero's entry
// loads the first level 2 s later.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class FeedbackPlayer;
}
class IntroMiniTuffin;
class PlayerIntroMovement;
class SceneLoader;
class SFXManager;

class MirrorEvent : public engine::Behaviour {
public:
    ENGINE_COMPONENT(MirrorEvent)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(vfx_SpawnMiniTuffin, delayLoadFirstLevel, feedbackHeartBreak)

    std::string vfx_SpawnMiniTuffin;                         // template created where a figure enters
    float delayLoadFirstLevel = 2;                           // seconds of scaled time from the hero's entry
    engine::Ref<engine::FeedbackPlayer> feedbackHeartBreak;  // scene data
    engine::Ref<SceneLoader> sceneLoader;
    engine::Ref<SFXManager> sFXManager;
    engine::Ref<IntroMiniTuffin> introMiniTuffin;
    engine::Ref<PlayerIntroMovement> introTuffin;

    void Awake() override;
    void OnTriggerEnter2D(engine::Collider& other) override;

private:
    void Vanish(engine::SceneObject& figure);
    engine::Routine LoadFirstLevel();
};
