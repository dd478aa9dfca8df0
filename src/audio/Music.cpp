#include "audio/Music.h"

#include "effects/Singelton.h"
#include "engine/Audio.h"
#include "engine/Data.h"
#include "engine/SceneManager.h"
#include "engine/Tween.h"
#include "records/PlayerPrefsController.h"

void Music::Configure(engine::PropReader& r) { r.Read("fadeDuration", fadeDuration); }

void Music::Awake() { SetUpSingelton(); }

void Music::SetUpSingelton() { Singelton::KeepFirst(*this); }

void Music::Start() {
    music = Owner().GetComponent<engine::AudioSource>();
    if (!music) return;
    baseVolume = music->Volume();
    // Read once: switching music in the options reaches this player only on
    // the next run. Exactly 1 is on, exactly 0 is off.
    int toggle = PlayerPrefsController::GetToggleMusic();
    if (toggle == 1) {
        music->SetVolume(baseVolume);
        FadeMusicIn();
    } else if (toggle == 0) {
        music->SetVolume(0);
    }
}

void Music::FadeMusicIn() {
    engine::Ref<engine::AudioSource> emitter = music;
    engine::Tweens().Value(*this, 0, baseVolume, fadeDuration, [emitter](float v) {
        if (emitter) emitter->SetVolume(v);
    });
}

void Music::ApplyMusicToggle(engine::AudioSource& source, float volume) {
    int toggle = PlayerPrefsController::GetToggleMusic();
    if (toggle == 1)
        source.SetVolume(volume);
    else if (toggle == 0)
        source.SetVolume(0);
}
