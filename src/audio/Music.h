#pragma once
// The level music. The first one created keeps playing across scene loads,
// so the music runs on from level to level; a copy in a newly loaded scene
// removes itself before it starts. It fades in once, when it first starts.
// With `tracks` set, the level's backdrop range picks the clip, and the
// keep-first rule holds per track: a level of another range fades the old
// player out and its own in.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

class Music : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Music)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(fadeDuration, tracks)
    void Awake() override;
    void Start() override;

    float baseVolume = 0;    // the emitter's volume as set in the scene, read at start
    float fadeDuration = 3;  // seconds of scaled time
    engine::Ref<engine::AudioSource> music;
    // One clip per backdrop range (levels 1-3, 4-19, 20-40, 41-45, 46-50);
    // empty: the emitter's own clip in every scene.
    std::vector<std::string> tracks;
    bool leaving = false;  // fading out for another range's track

    // The clip this player plays in a scene of `levelID`; empty where the
    // level has no range (the music playing then goes on).
    std::string TrackFor(int levelID) const;

    // The music setting applied to an emitter each frame: exactly 1 plays at
    // `volume`, exactly 0 is silent, any other value leaves the volume be.
    static void ApplyMusicToggle(engine::AudioSource& source, float volume);

    // Keep-first: survive scene loads unless an older one of the same track
    // is active already; older ones of another track fade out and go.
    void SetUpSingelton();
    // From the current volume to 0 over fadeDuration, then the object goes.
    void FadeMusicOutAndLeave();
    // From 0 to baseVolume over fadeDuration.
    void FadeMusicIn();
};
