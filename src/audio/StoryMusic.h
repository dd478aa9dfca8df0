#pragma once
// The music of a story level: follows the music setting every frame and
// fades out when the level ends and at the ending. The emitter keeps its
// scene volume until the first frame applies the setting.
#include "audio/FadingMusic.h"

class StoryMusic : public FadingMusic {
public:
    ENGINE_COMPONENT(StoryMusic)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(fadeDuration)

    float fadeDuration = 0.9f;  // seconds of scaled time

    // currentVolume from baseVolume to 0 over fadeDuration; it stays 0.
    void FadeMusicOut() { Fade(baseVolume, 0, fadeDuration); }
};
