#include "audio/StoryMusic.h"

#include "engine/Audio.h"
#include "engine/Data.h"
#include "engine/Tween.h"
#include "records/PlayerPrefsController.h"

void StoryMusic::Configure(engine::PropReader& r) { r.Read("fadeDuration", fadeDuration); }

void StoryMusic::Start() {
    music = Owner().GetComponent<engine::AudioSource>();
    if (!music) return;
    // The emitter keeps its scene volume until the first frame applies the setting.
    baseVolume = currentVolume = music->Volume();
}

void StoryMusic::Update() {
    if (!music) return;
    // Exactly 1 is on, exactly 0 is off; any other value leaves the volume be.
    // A fade goes on while off and is heard at its current point when on.
    int toggle = PlayerPrefsController::GetToggleMusic();
    if (toggle == 1)
        music->SetVolume(currentVolume);
    else if (toggle == 0)
        music->SetVolume(0);
}

void StoryMusic::FadeMusicOut() {
    engine::Tweens().Value(*this, baseVolume, 0, fadeDuration, [this](float v) { currentVolume = v; });
}
