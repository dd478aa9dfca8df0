#pragma once
// The start screen's music: silent until faded in by a scene event; follows
// the music setting every frame.
#include "audio/FadingMusic.h"

class StartMusic : public FadingMusic {
public:
    ENGINE_COMPONENT(StartMusic)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(fadeDuration)
    void Start() override;

    float fadeDuration = 1.5f;  // seconds of scaled time

    // currentVolume from 0 to baseVolume over fadeDuration.
    void FadeMusicIn() { Fade(0, baseVolume, fadeDuration); }
    // currentVolume from baseVolume to 0 over `duration` seconds.
    void FadeMusicOut(float duration) { Fade(baseVolume, 0, duration); }
};
