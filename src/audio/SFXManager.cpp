/*
 * Turns each named game sound into a call of PlaySound, which builds a temporary emitter object
 * and schedules its removal. The manager keeps no list of playing sounds; what it holds is the
 * clip names, their volumes and one global volume. ReadSetting can set that global volume to 0,
 * and it runs from Start or from the first sound, whichever comes first. Some sounds also draw a
 * random clip, a random pitch or both.
 */
#include "audio/SFXManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Renderer.h"
#include "records/PlayerPrefsController.h"

// The random picks need something to draw from, so an empty list is bad data.
void ReadValue(engine::PropReader& r, const char* key, ClipList& out) {
    // Works on a copy of the present clips, so a rejected empty list leaves out unchanged.
    std::vector<std::string> read = out;
    r.Read(key, read);
    if (read.empty()) {
        r.Fail(key, "needs at least one clip");
        return;
    }
    out.assign(read.begin(), read.end());
}

void SFXManager::Configure(engine::PropReader& r) { ReadFields(r); }

void SFXManager::Start() { ReadSetting(); }

void SFXManager::ReadSetting() {
    // Start and every PlaySound call come through here, and the flag lets only the first one read
    // the setting.
    if (settingRead) return;
    settingRead = true;
    // Any value other than 0 counts as on; the setting is not read again.
    if (PlayerPrefsController::GetToggleSFX() == 0) SFX_GlobalVolume = 0;
}

engine::SceneObject* SFXManager::PlaySound(const std::string& audioClip, float volume, float pitch) {
    ReadSetting();
    engine::Scene& scene = engine::Scenes().Active();
    engine::SceneObject& obj = scene.CreateObject(ONE_SHOT_NAME);
    // Without a main camera the object stays where it was created.
    if (engine::Camera* cam = engine::Camera::Main()) obj.SetPosition(cam->Owner().Position());

    auto& source = obj.AddComponent<engine::AudioSource>();
    source.kind = "sounds";
    source.clip = audioClip;
    // The mixer's 0.3 under the default global 0.6 gives 0.18. A charge laser's 2 gives 1.2, which
    // the emitter clamps to 1.
    source.SetVolume(SFX_GlobalVolume * volume);
    source.SetPitch(pitch);
    source.Play();

    // A clip played faster ends sooner. The pitch is kept above zero, as the
    // device does, so the delay stays finite.
    float seconds = source.ClipLength() / engine::AudioDevice::ClampPitch(pitch);
    // A 1.2-second clip goes after 1 second at pitch 1.2 and after 1.5 seconds at 0.8. Callers
    // must not keep the returned pointer beyond that.
    scene.Destroy(&obj, seconds);
    return &obj;
}

float SFXManager::RandomPitch() { return engine::Rng().Range(MIN_RANDOM_PITCH, MAX_RANDOM_PITCH); }

std::string SFXManager::RandomClip(const std::vector<std::string>& clips) {
    if (clips.empty()) return {};
    // Relies on the integer Range leaving out its upper end: three clips must give index 0, 1 or
    // 2.
    return clips[static_cast<size_t>(engine::Rng().Range(0, static_cast<int>(clips.size())))];
}

void SFXManager::PlaySound_PlayerDie() { PlaySound(sfx_Splash, sfx_SplashVolume, 1); }
void SFXManager::PlaySound_HitBlock() {
    // Drawn in its own statement because C++ leaves the evaluation order of arguments open; this
    // way the clip draw precedes the pitch draw and a given random sequence gives the same result.
    std::string clip = RandomClip(sfx_Punches);
    PlaySound(clip, sfx_PunchesVolume, RandomPitch());
}
void SFXManager::PlaySound_MoveBlockV() { PlaySound(RandomClip(sfx_MoveBlocks), sfx_MoveBlockVolume, 1); }
void SFXManager::PlaySound_Pop() {
    std::string clip = RandomClip(sfx_Pop);
    PlaySound(clip, sfx_PopVolume, RandomPitch());
}
// The fixed variant of the pop: the list's first clip at normal pitch, with no random draw.
void SFXManager::PlaySound_Pop0() { PlaySound(sfx_Pop.empty() ? std::string() : sfx_Pop.front(), sfx_PopVolume, 1); }
void SFXManager::PlaySound_Mixer() { PlaySound(sfx_Mixer, sfx_MixerVolume, 1); }
void SFXManager::PlaySound_Woosh() { PlaySound(sfx_Woosh, sfx_WooshVolume, 1); }
void SFXManager::PlaySound_Teleport() { PlaySound(sfx_Teleport, sfx_TeleportVolume, 1); }
void SFXManager::PlaySound_Collect() { PlaySound(sfx_Collect, sfx_CollectVolume, 1); }
void SFXManager::PlaySound_ButtonClick() { PlaySound(sfx_ButtonClick, sfx_ButtonClickVolume, 1); }
void SFXManager::PlaySound_Switch() { PlaySound(sfx_Switch, sfx_SwitchVolume, 1); }
void SFXManager::PlaySound_Win() { PlaySound(sfx_Win, sfx_WinVolume, 1); }
void SFXManager::PlaySound_GameOver() { PlaySound(sfx_GameOver, sfx_GameOverVolume, 1); }
void SFXManager::PlaySound_LoadLevel() { PlaySound(sfx_LoadLevel, sfx_LoadLevelVolume, 1); }
void SFXManager::PlaySound_Shift() { PlaySound(sfx_Shift, sfx_ShiftVolume, 1); }
void SFXManager::PlaySound_Notification() { PlaySound(sfx_Notification, sfx_NotificationVolume, 1); }
void SFXManager::PlaySound_GlasBreak() { PlaySound(sfx_GlasBreak, sfx_GlasBreakVolume, 1); }
void SFXManager::PlaySound_BigBong() { PlaySound(sfx_BigBong, sfx_BigBongVolume, 1); }
void SFXManager::PlaySound_Bubble() { PlaySound(sfx_Bubble, sfx_BubbleVolume, 1); }
void SFXManager::PlaySound_End() { PlaySound(sfx_End, sfx_EndVolume, 1); }
void SFXManager::PlaySound_PopUp() { PlaySound(sfx_PopUp, sfx_PopUpVolume, 1); }
void SFXManager::PlaySound_NewRecord() { PlaySound(sfx_NewRecord, sfx_NewRecordVolume, 1); }
// The laser sounds have one clip each, so only their pitch varies.
void SFXManager::PlaySound_LaserHit() { PlaySound(sfx_LaserHit, sfx_LaserHitVolume, RandomPitch()); }
void SFXManager::PlaySound_ChargeLaser() { PlaySound(sfx_ChargeLaser, sfx_ChargeLaserVolume, RandomPitch()); }
void SFXManager::PlaySound_DisableLaser() { PlaySound(sfx_DisableLaser, sfx_DisableLaserVolume, RandomPitch()); }
