#pragma once
// Sound: clips loaded by name, a device that plays them, and the audio
// emitter component (`AudioSource`) that scene objects carry.
//
// Clips are files under the asset folder: AssetDir()/KIND/NAME.wav or .ogg,
// where KIND is "sounds" (short effects) or "music". A device keeps every
// clip it loaded for its whole life; a missing file is logged once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

struct AudioClip {
    std::string kind;  // "sounds" or "music"
    std::string name;
    std::string path;
    float length = 0;  // seconds at pitch 1
    int sampleRate = 0;
    int channels = 0;
    uint32_t buffer = 0;  // the playing device's sample buffer; 0 when it has none
};

// One playing sound. The handle answers "not playing" once its sound has
// ended and its slot been reused, so a stored voice never controls another.
struct Voice {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
    bool operator==(const Voice&) const = default;
};

class AudioDevice {
public:
    // The OpenAL device, or the silent one when headless or when no sound
    // device can be opened (one log line says so).
    static std::unique_ptr<AudioDevice> Create(bool headless);

    AudioDevice() = default;
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    virtual const char* BackendName() const = 0;

    // A clip by kind ("sounds", "music") and name, cached. A missing or
    // unreadable file gives nullptr and one log line naming the path.
    std::shared_ptr<AudioClip> LoadClip(const std::string& kind, const std::string& name);

    // Volume is 0..1 (values outside are clamped); pitch scales both speed
    // and length (a clip of 2 s at pitch 0.8 plays 2.5 s). A null clip plays
    // nothing and gives no voice.
    virtual Voice Play(const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(Voice voice) = 0;
    virtual bool IsPlaying(Voice voice) const = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    virtual void SetPitch(Voice voice, float pitch) = 0;
    // Seconds of real time since the last call; sounds keep playing during a pause.
    virtual void Update(float unscaledDelta) = 0;
    virtual void StopAll() = 0;

    // Scales every voice, 0..1.
    virtual void SetMasterVolume(float volume) = 0;
    float MasterVolume() const { return masterVolume; }

    static float ClampVolume(float volume);
    // Pitch stays above zero so a length divided by it stays finite.
    static float ClampPitch(float pitch);

protected:
    // Turns the file at `path` into a clip; nullptr with `error` set when
    // it cannot be read.
    virtual std::shared_ptr<AudioClip> Decode(const std::string& kind, const std::string& name, const std::string& path,
                                              std::string& error) = 0;
    // What a missing file gives (after its log line).
    virtual std::shared_ptr<AudioClip> Missing(const std::string&, const std::string&) { return nullptr; }
    // Reads a sound file's format, and its samples as 16-bit when `samples`
    // is given. False with `error` set when the file cannot be read.
    static bool ReadSoundFile(const std::string& path, AudioClip& info, std::vector<int16_t>* samples, std::string& error);

    const std::map<std::string, std::shared_ptr<AudioClip>>& Cache() const { return cache; }

    float masterVolume = 1;

private:
    // "kind/name" -> clip; misses are kept as nullptr so they log once.
    std::map<std::string, std::shared_ptr<AudioClip>> cache;
};

// The device of the running engine.
AudioDevice& Audio();

// An audio emitter. Designer keys: "clip" (file name without extension),
// "kind" ("sounds" or "music"), "volume" (0..1), "pitch", "loop",
// "playOnAwake" (plays whenever the emitter becomes enabled).
class AudioSource : public Component {
public:
    ENGINE_COMPONENT(AudioSource)

    std::string clip;
    std::string kind = "sounds";
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;

    void Configure(PropReader& reader) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Starts the clip from the beginning on Audio() (or on `device`),
    // stopping the previous play of this emitter. A missing clip plays nothing.
    void Play();
    void Play(AudioDevice& device);
    void Stop();
    bool IsPlaying() const;

    // Both apply to the playing sound at once.
    void SetVolume(float value);
    float Volume() const { return volume; }
    void SetPitch(float value);
    float Pitch() const { return pitch; }

    // Changes the clip by name (same kind); a playing sound stops.
    void SetClip(const std::string& name);
    // The clip from Audio() (or `device`), loaded on first use; nullptr
    // when it is missing.
    const AudioClip* Clip();
    const AudioClip* Clip(AudioDevice& device);
    // Seconds at pitch 1; 0 when the clip is missing.
    float ClipLength();
    // The sound started by the last Play, until stopped.
    Voice CurrentVoice() const { return voice; }

private:
    void StopVoice();

    std::shared_ptr<AudioClip> loaded;
    std::string loadedKey;              // kind/name the loaded clip is for
    AudioDevice* loadedFrom = nullptr;  // the device that loaded it
    // The playing sound and its device: it is stopped there even if the
    // running device has changed since.
    Voice voice;
    AudioDevice* voiceDevice = nullptr;
};

}  // namespace engine
