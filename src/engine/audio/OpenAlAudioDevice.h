#pragma once
// The device that plays through OpenAL Soft. Clips are decoded whole into
// OpenAL buffers when first loaded (music too: a few minutes of 16-bit PCM
// is a few tens of megabytes, which is cheaper than a streaming thread for a
// handful of tracks). Sounds play on a fixed pool of sources.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

class OpenAlAudioDevice : public AudioDevice {
public:
    // Sounds that can play at once; past that the oldest non-looping one is cut.
    static constexpr int SOURCE_COUNT = 32;

    // Opens the default output device; nullptr with `error` set when there
    // is none (ALSOFT_DRIVERS=null gives a silent one that still mixes).
    static std::unique_ptr<OpenAlAudioDevice> Open(std::string& error);
    ~OpenAlAudioDevice() override;

    const char* BackendName() const override { return "OpenAL"; }
    Voice Play(const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;
    void SetPitch(Voice voice, float pitch) override;
    void Update(float unscaledDelta) override;
    void StopAll() override;
    void SetMasterVolume(float volume) override;

protected:
    std::shared_ptr<AudioClip> Decode(const std::string& kind, const std::string& name, const std::string& path,
                                      std::string& error) override;

private:
    // ALCdevice* and ALCcontext*; their struct names differ between OpenAL
    // Soft releases, so the header keeps them opaque.
    OpenAlAudioDevice(void* device, void* context);

    struct Slot {
        uint32_t source = 0;
        uint32_t generation = 0;
        uint64_t startedAt = 0;  // play count when it started, for choosing whom to cut
        bool loop = false;
        std::shared_ptr<AudioClip> clip;  // keeps the buffer's clip while it plays
    };
    // The slot a voice still owns, or nullptr.
    const Slot* Find(Voice voice) const;
    bool SlotPlaying(const Slot& slot) const;

    void* device;
    void* context;
    std::vector<Slot> slots;
    uint32_t nextGeneration = 1;
    uint64_t plays = 0;
    bool warnedFull = false;
};

}  // namespace engine
