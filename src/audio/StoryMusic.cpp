#include "audio/StoryMusic.h"

#include "audio/Music.h"

#include "engine/audio/Audio.h"
#include "engine/core/Data.h"
#include "engine/core/Tween.h"
#include "records/PlayerPrefsController.h"

void StoryMusic::Configure(engine::PropReader& r) { ReadFields(r); }

void StoryMusic::Start() {
    music = Owner().GetComponent<engine::AudioSource>();
    if (!music) return;
    // The emitter keeps its scene volume until the first frame applies the setting.
    baseVolume = currentVolume = music->Volume();
}

void StoryMusic::Update() {
    if (!music) return;
    // A fade goes on while the music is off and is heard at its current point when on.
    Music::ApplyMusicToggle(*music, currentVolume);
}

void StoryMusic::FadeMusicOut() {
    engine::Tweens().Value(*this, baseVolume, 0, fadeDuration, [this](float v) { currentVolume = v; });
}
