#pragma once
// Plays the game's sound effects. Each sound is a one-shot sound: a
// temporary object at the main camera with its own emitter, removed when
// its clip has played, so any number of sounds overlap. Clip fields name
// files in the "sounds" folder. With the sound-effects setting off the
// sounds still play, at volume 0.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class PropReader;
class SceneObject;
}  // namespace engine

// Clips one sound picks from at random; data must give at least one.
struct ClipList : std::vector<std::string> {
    using std::vector<std::string>::vector;
};
void ReadValue(engine::PropReader& r, const char* key, ClipList& out);

class SFXManager : public engine::Behaviour {
public:
    ENGINE_COMPONENT(SFXManager)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(SFX_GlobalVolume, sfx_Splash, sfx_SplashVolume, sfx_Mixer, sfx_MixerVolume, sfx_Woosh, sfx_WooshVolume,
                  sfx_Collect, sfx_CollectVolume, sfx_Teleport, sfx_TeleportVolume, sfx_Win, sfx_WinVolume, sfx_GameOver,
                  sfx_GameOverVolume, sfx_ButtonClick, sfx_ButtonClickVolume, sfx_Switch, sfx_SwitchVolume, sfx_LaserHit,
                  sfx_LaserHitVolume, sfx_LoadLevel, sfx_LoadLevelVolume, sfx_Shift, sfx_ShiftVolume, sfx_ChargeLaser,
                  sfx_ChargeLaserVolume, sfx_DisableLaser, sfx_DisableLaserVolume, sfx_Notification, sfx_NotificationVolume,
                  sfx_GlasBreak, sfx_GlasBreakVolume, sfx_BigBong, sfx_BigBongVolume, sfx_Bubble, sfx_BubbleVolume, sfx_End,
                  sfx_EndVolume, sfx_PopUp, sfx_PopUpVolume, sfx_NewRecord, sfx_NewRecordVolume, sfx_Punches, sfx_PunchesVolume,
                  sfx_MoveBlocks, sfx_MoveBlockVolume, sfx_Pop, sfx_PopVolume)
    // Reads the sound-effects setting once: 0 silences this manager. Read in
    // the start step, or by the first sound if one comes before it (a level's
    // drop-in whoosh is played in the level's creation step).
    void Start() override;

    float SFX_GlobalVolume = 0.6f;
    std::string sfx_Splash = "splash";
    float sfx_SplashVolume = 1;
    std::string sfx_Mixer = "mixer";
    float sfx_MixerVolume = 0.3f;
    std::string sfx_Woosh = "woosh";
    float sfx_WooshVolume = 1;
    std::string sfx_Collect = "collect";
    float sfx_CollectVolume = 1;
    std::string sfx_Teleport = "teleport";
    float sfx_TeleportVolume = 1;
    std::string sfx_Win = "win";
    float sfx_WinVolume = 1;
    std::string sfx_GameOver = "gameover";
    float sfx_GameOverVolume = 1;
    std::string sfx_ButtonClick = "buttonclick";
    float sfx_ButtonClickVolume = 0.5f;
    std::string sfx_Switch = "switch";
    float sfx_SwitchVolume = 1;
    std::string sfx_LaserHit = "laserhit";
    float sfx_LaserHitVolume = 1;
    std::string sfx_LoadLevel = "loadlevel";
    float sfx_LoadLevelVolume = 1;
    std::string sfx_Shift = "shift";
    float sfx_ShiftVolume = 1;
    std::string sfx_ChargeLaser = "chargelaser";
    float sfx_ChargeLaserVolume = 2;
    std::string sfx_DisableLaser = "disablelaser";
    float sfx_DisableLaserVolume = 2;
    std::string sfx_Notification = "notification";
    float sfx_NotificationVolume = 1;
    std::string sfx_GlasBreak = "glasbreak";
    float sfx_GlasBreakVolume = 1;
    std::string sfx_BigBong = "bigbong";
    float sfx_BigBongVolume = 1;
    std::string sfx_Bubble = "bubble";
    float sfx_BubbleVolume = 1;
    std::string sfx_End = "end";
    float sfx_EndVolume = 1;
    std::string sfx_PopUp = "popup";
    float sfx_PopUpVolume = 1;
    std::string sfx_NewRecord = "newrecord";
    float sfx_NewRecordVolume = 1;
    ClipList sfx_Punches = {"punch_0", "punch_1", "punch_2"};
    float sfx_PunchesVolume = 1;
    ClipList sfx_MoveBlocks = {"moveblock_0", "moveblock_1", "moveblock_2"};
    float sfx_MoveBlockVolume = 0.5f;
    ClipList sfx_Pop = {"pop_0", "pop_1", "pop_2"};
    float sfx_PopVolume = 1;

    // Random pitch of the rules that vary it, both ends included.
    static constexpr float MIN_RANDOM_PITCH = 0.8f;
    static constexpr float MAX_RANDOM_PITCH = 1.2f;
    static constexpr const char* ONE_SHOT_NAME = "One shot audio";

    // The one primitive: plays `audioClip` at SFX_GlobalVolume x `volume`
    // (the emitter clamps to 0..1) and removes it after length / pitch
    // seconds of scaled time. Returns the temporary object.
    engine::SceneObject* PlaySound(const std::string& audioClip, float volume, float pitch);

    void PlaySound_PlayerDie();
    void PlaySound_HitBlock();
    void PlaySound_MoveBlockV();
    void PlaySound_Pop();
    void PlaySound_Pop0();
    void PlaySound_Mixer();
    void PlaySound_Woosh();
    void PlaySound_Teleport();
    void PlaySound_Collect();
    void PlaySound_ButtonClick();
    void PlaySound_Switch();
    void PlaySound_Win();
    void PlaySound_GameOver();
    void PlaySound_LoadLevel();
    void PlaySound_Shift();
    void PlaySound_Notification();
    void PlaySound_GlasBreak();
    void PlaySound_BigBong();
    void PlaySound_Bubble();
    void PlaySound_End();
    void PlaySound_PopUp();
    void PlaySound_NewRecord();
    void PlaySound_LaserHit();
    void PlaySound_ChargeLaser();
    void PlaySound_DisableLaser();

private:
    void ReadSetting();
    bool settingRead = false;
    static float RandomPitch();
    // A clip drawn uniformly from the list; empty when the list is.
    static std::string RandomClip(const std::vector<std::string>& clips);
};
