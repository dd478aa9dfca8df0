#pragma once
// The start screen's music: silent until faded in by a scene event; follows
// the music setting every frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class StartMusic : public engine::Behaviour {
public:
    ENGINE_COMPONENT(StartMusic)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(fadeDuration)
    void Start() override;
    void Update() override;

    float baseVolume = 0;       // the emitter's volume as set in the scene, read at start
    float currentVolume = 0;    // what the player should hear now, with music on
    float fadeDuration = 1.5f;  // seconds of scaled time
    engine::Ref<engine::AudioSource> music;

    // currentVolume from 0 to baseVolume over fadeDuration.
    void FadeMusicIn();
    // currentVolume from baseVolume to 0 over `duration` seconds.
    void FadeMusicOut(float duration);
};
