/*
 * Picks the level music's clip and hands over between players when a scene loads. Awake chooses
 * the clip first, because SetUpSingelton then compares clips to decide whether this player stays
 * or an older one does. A player that stays sends the others into a fade that ends in their
 * destruction, and its own Start fades it in. Both fades are tweens owned by the player, so one
 * Kill ends whichever is running.
 */
#include "audio/Music.h"

#include "effects/GameBackground.h"
#include "effects/Singelton.h"
#include "engine/audio/Audio.h"
#include "engine/core/Data.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Tween.h"
#include "records/PlayerPrefsController.h"

void Music::Configure(engine::PropReader& r) { ReadFields(r); }

void Music::Awake() {
    // Before the emitter's own enable step, so it starts the range's clip.
    if (!tracks.empty()) {
        std::string track = TrackFor(Owner().GetScene().BuildIndex());
        auto* emitter = Owner().GetComponent<engine::AudioSource>();
        if (emitter && !track.empty() && emitter->clip != track) emitter->SetClip(track);
    }
    SetUpSingelton();
}

// Ranges count from 1 and tracks from 0, so range 2 plays tracks[1]. A range below 1 or beyond the
// list gives an empty name.
std::string Music::TrackFor(int levelID) const {
    int range = GameBackground::BackdropRange(levelID);
    if (range < 1 || range > static_cast<int>(tracks.size())) return {};
    return tracks[range - 1];
}

namespace {
std::string ClipOf(const Music& player) {
    auto* emitter = player.Owner().GetComponent<engine::AudioSource>();
    return emitter ? emitter->clip : std::string();
}
}  // namespace

void Music::SetUpSingelton() {
    if (tracks.empty()) {
        Singelton::KeepFirst(*this);
        return;
    }
    engine::Scene& scene = Owner().GetScene();
    std::vector<Music*> older;
    // Players already leaving are skipped; otherwise a newcomer could give way to one about to
    // vanish, leaving silence.
    for (Music* other : scene.FindObjectsOfType<Music>())
        if (other != this && !other->leaving) older.push_back(other);
    // A level without a range keeps whatever plays.
    bool keepOlder = !older.empty() && TrackFor(scene.BuildIndex()).empty();
    for (Music* other : older)
        if (keepOlder || ClipOf(*other) == ClipOf(*this)) {
            // The return skips the fade-outs and KeepAcrossLoads below, so the older player
            // carries on untouched.
            Owner().SetActive(false);
            scene.Destroy(&Owner());
            return;
        }
    for (Music* other : older) other->FadeMusicOutAndLeave();
    scene.KeepAcrossLoads(&Owner());
}

void Music::FadeMusicOutAndLeave() {
    leaving = true;
    // The fade-in may still run; it must not pull the volume back up.
    engine::Tweens().Kill(*this);
    // music is set in Start, so a player told to leave before then looks its emitter up here.
    engine::Ref<engine::AudioSource> emitter = music;
    if (!emitter) emitter = Owner().GetComponent<engine::AudioSource>();
    float from = emitter ? emitter->Volume() : 0.f;
    engine::Ref<engine::SceneObject> self = &Owner();
    engine::Tweens()
        .Value(*this, from, 0, fadeDuration,
               [emitter](float v) {
                   if (emitter) emitter->SetVolume(v);
               })
        .OnComplete([self]() {
            if (self) self->GetScene().Destroy(self.Get());
        });
}

void Music::Start() {
    music = Owner().GetComponent<engine::AudioSource>();
    if (!music) return;
    // Taken before the setting can zero the volume, since FadeMusicIn needs the scene's value as
    // its target.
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
    if (toggle == 1) source.SetVolume(volume);
    else if (toggle == 0) source.SetVolume(0);
}
