/*
 * Simulates playback by clock alone. Play puts a sound in a free slot and returns a voice made of
 * the slot index and a generation number; Update moves positions forward and frees slots whose
 * sound has ended. Find resolves a voice only while both parts match, so the other calls ignore
 * stale handles.
 */
#include "engine/audio/NullAudioDevice.h"

#include <cmath>

namespace engine {

NullAudioDevice::NullAudioDevice(float missingLength) : missingClipLength(missingLength) {}

std::shared_ptr<AudioClip> NullAudioDevice::Decode(const std::string& kind, const std::string& name, const std::string& path,
                                                   std::string& error) {
    auto clip = std::make_shared<AudioClip>();
    clip->kind = kind;
    clip->name = name;
    clip->path = path;
    // Passing no samples vector reads just the format and length, which is all the timing needs.
    if (!ReadSoundFile(path, *clip, nullptr, error)) return nullptr;
    return clip;
}

std::shared_ptr<AudioClip> NullAudioDevice::Missing(const std::string& kind, const std::string& name) {
    if (missingClipLength <= 0) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->kind = kind;
    clip->name = name;
    clip->length = missingClipLength;
    return clip;
}

const NullAudioDevice::Sound* NullAudioDevice::Find(Voice voice) const {
    if (!voice || voice.slot >= sounds.size()) return nullptr;
    const Sound& s = sounds[voice.slot];
    return s.generation == voice.generation ? &s : nullptr;
}

Voice NullAudioDevice::Play(const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) {
    // Positive lengths only: Update divides by the length when looping.
    if (!clip || clip->length <= 0) return {};
    size_t slot = 0;
    while (slot < sounds.size() && sounds[slot].generation != 0) ++slot;
    // The list grows when no slot is free, so sounds are not dropped or cut off here.
    if (slot == sounds.size()) sounds.emplace_back();
    Sound& s = sounds[slot];
    s.generation = nextGeneration++;
    // Zero marks a free slot, so the counter skips it when it wraps.
    if (nextGeneration == 0) nextGeneration = 1;
    s.clip = clip;
    s.position = 0;
    s.volume = ClampVolume(volume);
    s.pitch = ClampPitch(pitch);
    s.loop = loop;
    return {static_cast<uint32_t>(slot), s.generation};
}

void NullAudioDevice::Stop(Voice voice) {
    if (Sound* s = Find(voice)) *s = {};
}

bool NullAudioDevice::IsPlaying(Voice voice) const { return Find(voice) != nullptr; }

void NullAudioDevice::SetVolume(Voice voice, float volume) {
    if (Sound* s = Find(voice)) s->volume = ClampVolume(volume);
}

void NullAudioDevice::SetPitch(Voice voice, float pitch) {
    if (Sound* s = Find(voice)) s->pitch = ClampPitch(pitch);
}

void NullAudioDevice::Update(float unscaledDelta) {
    // Zero, negative and NaN steps leave the positions unchanged.
    if (!(unscaledDelta > 0)) return;
    for (auto& s : sounds) {
        if (!s.generation) continue;
        // A 2 s clip at pitch 0.8 reaches position 2 after 2.5 s of real time.
        s.position += unscaledDelta * s.pitch;
        if (s.position < s.clip->length) continue;
        // Keeps the overshoot: position 5 in a 2 s loop becomes 1, even when one step spans
        // several rounds.
        if (s.loop) s.position = std::fmod(s.position, s.clip->length);
        else s = {};
    }
}

void NullAudioDevice::StopAll() {
    // Resetting keeps the slots for reuse but frees their clips and makes the old voices stale.
    for (auto& s : sounds) s = {};
}

int NullAudioDevice::PlayingCount() const {
    int n = 0;
    for (auto& s : sounds) n += s.generation != 0;
    return n;
}

// The voice's own clamped volume, without the master volume; 0 for a stale voice.
float NullAudioDevice::VolumeOf(Voice voice) const {
    const Sound* s = Find(voice);
    return s ? s->volume : 0.0f;
}

float NullAudioDevice::PitchOf(Voice voice) const {
    const Sound* s = Find(voice);
    return s ? s->pitch : 0.0f;
}

}  // namespace engine
