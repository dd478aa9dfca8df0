#include "audio/SFXManager.h"

#include "engine/Audio.h"
#include "engine/Data.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/SceneManager.h"
#include "records/PlayerPrefsController.h"

namespace {
// The random picks need something to draw from, so an empty list is bad data.
void ReadClipList(engine::PropReader& r, const char* key, std::vector<std::string>& out) {
    std::vector<std::string> read = out;
    r.Read(key, read);
    if (read.empty()) {
        r.Fail(key, "needs at least one clip");
        return;
    }
    out = std::move(read);
}
}  // namespace

void SFXManager::Configure(engine::PropReader& r) {
    r.Read("SFX_GlobalVolume", SFX_GlobalVolume);
    r.Read("sfx_Splash", sfx_Splash);
    r.Read("sfx_SplashVolume", sfx_SplashVolume);
    r.Read("sfx_Mixer", sfx_Mixer);
    r.Read("sfx_MixerVolume", sfx_MixerVolume);
    r.Read("sfx_Woosh", sfx_Woosh);
    r.Read("sfx_WooshVolume", sfx_WooshVolume);
    r.Read("sfx_Collect", sfx_Collect);
    r.Read("sfx_CollectVolume", sfx_CollectVolume);
    r.Read("sfx_Teleport", sfx_Teleport);
    r.Read("sfx_TeleportVolume", sfx_TeleportVolume);
    r.Read("sfx_Win", sfx_Win);
    r.Read("sfx_WinVolume", sfx_WinVolume);
    r.Read("sfx_GameOver", sfx_GameOver);
    r.Read("sfx_GameOverVolume", sfx_GameOverVolume);
    r.Read("sfx_ButtonClick", sfx_ButtonClick);
    r.Read("sfx_ButtonClickVolume", sfx_ButtonClickVolume);
    r.Read("sfx_Switch", sfx_Switch);
    r.Read("sfx_SwitchVolume", sfx_SwitchVolume);
    r.Read("sfx_LaserHit", sfx_LaserHit);
    r.Read("sfx_LaserHitVolume", sfx_LaserHitVolume);
    r.Read("sfx_LoadLevel", sfx_LoadLevel);
    r.Read("sfx_LoadLevelVolume", sfx_LoadLevelVolume);
    r.Read("sfx_Shift", sfx_Shift);
    r.Read("sfx_ShiftVolume", sfx_ShiftVolume);
    r.Read("sfx_ChargeLaser", sfx_ChargeLaser);
    r.Read("sfx_ChargeLaserVolume", sfx_ChargeLaserVolume);
    r.Read("sfx_DisableLaser", sfx_DisableLaser);
    r.Read("sfx_DisableLaserVolume", sfx_DisableLaserVolume);
    r.Read("sfx_Notification", sfx_Notification);
    r.Read("sfx_NotificationVolume", sfx_NotificationVolume);
    r.Read("sfx_GlasBreak", sfx_GlasBreak);
    r.Read("sfx_GlasBreakVolume", sfx_GlasBreakVolume);
    r.Read("sfx_BigBong", sfx_BigBong);
    r.Read("sfx_BigBongVolume", sfx_BigBongVolume);
    r.Read("sfx_Bubble", sfx_Bubble);
    r.Read("sfx_BubbleVolume", sfx_BubbleVolume);
    r.Read("sfx_End", sfx_End);
    r.Read("sfx_EndVolume", sfx_EndVolume);
    r.Read("sfx_PopUp", sfx_PopUp);
    r.Read("sfx_PopUpVolume", sfx_PopUpVolume);
    r.Read("sfx_NewRecord", sfx_NewRecord);
    r.Read("sfx_NewRecordVolume", sfx_NewRecordVolume);
    ReadClipList(r, "sfx_Punches", sfx_Punches);
    r.Read("sfx_PunchesVolume", sfx_PunchesVolume);
    ReadClipList(r, "sfx_MoveBlocks", sfx_MoveBlocks);
    r.Read("sfx_MoveBlockVolume", sfx_MoveBlockVolume);
    ReadClipList(r, "sfx_Pop", sfx_Pop);
    r.Read("sfx_PopVolume", sfx_PopVolume);
}

void SFXManager::Start() { ReadSetting(); }

void SFXManager::ReadSetting() {
    if (settingRead) return;
    settingRead = true;
    // Any value other than 0 counts as on; the setting is not read again.
    if (PlayerPrefsController::GetToggleSFX() == 0) SFX_GlobalVolume = 0;
}

engine::SceneObject* SFXManager::PlaySound(const std::string& audioClip, float volume, float pitch) {
    ReadSetting();
    engine::Scene& scene = engine::Scenes().Active();
    engine::SceneObject& obj = scene.CreateObject(ONE_SHOT_NAME);
    if (engine::Camera* cam = engine::Camera::Main()) obj.SetPosition(cam->Owner().Position());

    auto& source = obj.AddComponent<engine::AudioSource>();
    source.kind = "sounds";
    source.clip = audioClip;
    source.SetVolume(SFX_GlobalVolume * volume);
    source.SetPitch(pitch);
    source.Play();

    // A clip played faster ends sooner. The pitch is kept above zero, as the
    // device does, so the delay stays finite.
    float seconds = source.ClipLength() / engine::AudioDevice::ClampPitch(pitch);
    scene.Destroy(&obj, seconds);
    return &obj;
}

float SFXManager::RandomPitch() { return engine::Rng().Range(MIN_RANDOM_PITCH, MAX_RANDOM_PITCH); }

std::string SFXManager::RandomClip(const std::vector<std::string>& clips) {
    if (clips.empty()) return {};
    return clips[static_cast<size_t>(engine::Rng().Range(0, static_cast<int>(clips.size())))];
}

void SFXManager::PlaySound_PlayerDie() { PlaySound(sfx_Splash, sfx_SplashVolume, 1); }
void SFXManager::PlaySound_HitBlock() {
    std::string clip = RandomClip(sfx_Punches);
    PlaySound(clip, sfx_PunchesVolume, RandomPitch());
}
void SFXManager::PlaySound_MoveBlockV() { PlaySound(RandomClip(sfx_MoveBlocks), sfx_MoveBlockVolume, 1); }
void SFXManager::PlaySound_Pop() {
    std::string clip = RandomClip(sfx_Pop);
    PlaySound(clip, sfx_PopVolume, RandomPitch());
}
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
void SFXManager::PlaySound_LaserHit() { PlaySound(sfx_LaserHit, sfx_LaserHitVolume, RandomPitch()); }
void SFXManager::PlaySound_ChargeLaser() { PlaySound(sfx_ChargeLaser, sfx_ChargeLaserVolume, RandomPitch()); }
void SFXManager::PlaySound_DisableLaser() { PlaySound(sfx_DisableLaser, sfx_DisableLaserVolume, RandomPitch()); }
