#pragma once
// The music of a story level: follows the music setting every frame and
// fades out when the level ends and at the ending.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class StoryMusic : public engine::Behaviour {
public:
    ENGINE_COMPONENT(StoryMusic)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(fadeDuration)
    void Start() override;
    void Update() override;

    float baseVolume = 0;       // the emitter's volume as set in the scene, read at start
    float currentVolume = 0;    // what the player should hear now, with music on
    float fadeDuration = 0.9f;  // seconds of scaled time
    engine::Ref<engine::AudioSource> music;

    // currentVolume from baseVolume to 0 over fadeDuration; it stays 0.
    void FadeMusicOut();
};
