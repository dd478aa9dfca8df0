#pragma once
// Music that follows the music setting every frame at a volume fades move:
// the shared half of the start screen's and the story levels' music.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class FadingMusic : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    float baseVolume = 0;     // the emitter's volume as set in the scene, read at start
    float currentVolume = 0;  // what the player should hear now, with music on
    engine::Ref<engine::AudioSource> music;

protected:
    // currentVolume from `from` to `to` over `duration` seconds of scaled time.
    void Fade(float from, float to, float duration);
};
