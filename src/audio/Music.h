#pragma once
// The level music. The first one created keeps playing across scene loads,
// so the music runs on from level to level; a copy in a newly loaded scene
// removes itself before it starts. It fades in once, when it first starts.
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class AudioSource;
}

class Music : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Music)
    void Configure(engine::PropReader& r) override;
    void Awake() override;
    void Start() override;

    float baseVolume = 0;     // the emitter's volume as set in the scene, read at start
    float fadeDuration = 3;   // seconds of scaled time
    engine::Ref<engine::AudioSource> music;

    // The music setting applied to an emitter each frame: exactly 1 plays at
    // `volume`, exactly 0 is silent, any other value leaves the volume be.
    static void ApplyMusicToggle(engine::AudioSource& source, float volume);

    // Keep-first: survive scene loads unless an older one is active already.
    void SetUpSingelton();
    // From 0 to baseVolume over fadeDuration.
    void FadeMusicIn();
};
