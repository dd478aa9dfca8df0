#include "audio/StartMusic.h"

#include "audio/Music.h"

#include "engine/audio/Audio.h"
#include "engine/core/Data.h"
#include "engine/core/Tween.h"
#include "records/PlayerPrefsController.h"

void StartMusic::Configure(engine::PropReader& r) { ReadFields(r); }

void StartMusic::Start() {
    music = Owner().GetComponent<engine::AudioSource>();
    if (!music) return;
    baseVolume = currentVolume = music->Volume();
    music->SetVolume(0);
}

void StartMusic::Update() {
    if (!music) return;
    // A fade goes on while the music is off and is heard at its current point when on.
    Music::ApplyMusicToggle(*music, currentVolume);
}

void StartMusic::FadeMusicIn() {
    engine::Tweens().Value(*this, 0, baseVolume, fadeDuration, [this](float v) { currentVolume = v; });
}

void StartMusic::FadeMusicOut(float duration) {
    engine::Tweens().Value(*this, baseVolume, 0, duration, [this](float v) { currentVolume = v; });
}
