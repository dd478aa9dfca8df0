#include "audio/FadingMusic.h"

#include "audio/Music.h"

#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"

void FadingMusic::Start() {
    music = Owner().GetComponent<engine::AudioSource>();
    if (music) baseVolume = currentVolume = music->Volume();
}

void FadingMusic::Update() {
    if (!music) return;
    // A fade goes on while the music is off and is heard at its current point when on.
    Music::ApplyMusicToggle(*music, currentVolume);
}

void FadingMusic::Fade(float from, float to, float duration) {
    engine::Tweens().Value(*this, from, to, duration, [this](float v) { currentVolume = v; });
}
