#pragma once
// The silent device for headless runs and tests. It keeps the time of every
// sound as if it played, so IsPlaying turns false once the clip's length
// divided by its pitch has passed in Update's real time.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
public:
    // `missingClipLength` > 0 lets a missing file stand in as a silent clip
    // of that many seconds (still logged), for runs without rendered assets;
    // 0 treats it as missing.
    explicit NullAudioDevice(float missingClipLength = 0);

    const char* BackendName() const override { return "null"; }
    Voice Play(const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;
    void SetPitch(Voice voice, float pitch) override;
    void Update(float unscaledDelta) override;
    void StopAll() override;
    void SetMasterVolume(float volume) override { masterVolume = ClampVolume(volume); }

    // What a voice would sound like now (tests and diagnostics).
    int PlayingCount() const;
    float VolumeOf(Voice voice) const;
    float PitchOf(Voice voice) const;

protected:
    std::shared_ptr<AudioClip> Decode(const std::string& kind, const std::string& name, const std::string& path,
                                      std::string& error) override;
    std::shared_ptr<AudioClip> Missing(const std::string& kind, const std::string& name) override;

private:
    struct Sound {
        uint32_t generation = 0;  // 0: free slot
        std::shared_ptr<AudioClip> clip;
        float position = 0;  // seconds into the clip
        float volume = 1;
        float pitch = 1;
        bool loop = false;
    };
    const Sound* Find(Voice voice) const;
    Sound* Find(Voice voice) { return const_cast<Sound*>(static_cast<const NullAudioDevice*>(this)->Find(voice)); }

    float missingClipLength;
    std::vector<Sound> sounds;
    uint32_t nextGeneration = 1;
};

}  // namespace engine
