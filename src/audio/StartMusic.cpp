#include "audio/StartMusic.h"

#include "engine/Audio.h"
#include "engine/Data.h"
#include "engine/Tween.h"
#include "records/PlayerPrefsController.h"

void StartMusic::Configure(engine::PropReader& r) { r.Read("fadeDuration", fadeDuration); }

void StartMusic::Start() {
    music = Owner().GetComponent<engine::AudioSource>();
    if (!music) return;
    baseVolume = currentVolume = music->Volume();
    music->SetVolume(0);
}

void StartMusic::Update() {
    if (!music) return;
    // Exactly 1 is on, exactly 0 is off; any other value leaves the volume be.
    // A fade goes on while off and is heard at its current point when on.
    int toggle = PlayerPrefsController::GetToggleMusic();
    if (toggle == 1)
        music->SetVolume(currentVolume);
    else if (toggle == 0)
        music->SetVolume(0);
}

void StartMusic::FadeMusicIn() {
    engine::Tweens().Value(*this, 0, baseVolume, fadeDuration, [this](float v) { currentVolume = v; });
}

void StartMusic::FadeMusicOut(float duration) {
    engine::Tweens().Value(*this, baseVolume, 0, duration, [this](float v) { currentVolume = v; });
}
