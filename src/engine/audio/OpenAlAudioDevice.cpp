/*
 * Plays clips through OpenAL with a fixed pool of sources created up front. Open sets up the
 * device and context, Decode uploads a file's samples into an OpenAL buffer, and Play attaches
 * that buffer to a source picked from the pool. A voice names a slot and the generation it had at
 * Play, so reusing the slot makes older voices stale. Unlike an explicit release, a sound's end is
 * found by asking the source for its state.
 */
#include "engine/audio/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }
}  // namespace

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "OpenAL cannot open an output device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // The context has to be current before the constructor runs, because al calls act on the
    // current context.
    if (!context || !alcMakeContextCurrent(context)) {
        error = "OpenAL cannot create a context (error " + std::to_string(alcGetError(device)) + ")";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(device, context));
}

OpenAlAudioDevice::OpenAlAudioDevice(void* d, void* c) : device(d), context(c) {
    // Clears any earlier error, so the check in the loop sees only its own call.
    alGetError();
    for (int i = 0; i < SOURCE_COUNT; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // The implementation may offer fewer sources than asked for; the pool is then simply
        // smaller.
        if (alGetError() != AL_NO_ERROR) break;
        Slot slot;
        slot.source = source;
        slots.push_back(slot);
    }
    if (slots.empty()) Log::Warning("OpenAL gave no sources; no sound will play");
    const ALCchar* name = alcGetString(Dev(device), ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("Sound device: ") + (name ? name : "OpenAL"));
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
    alcMakeContextCurrent(Ctx(context));
    for (auto& s : slots) {
        alSourceStop(s.source);
        // Detaching comes before the buffers are deleted below, since OpenAL refuses to delete a
        // buffer still attached to a source.
        alSourcei(s.source, AL_BUFFER, 0);
        alDeleteSources(1, &s.source);
    }
    slots.clear();
    // Clips may outlive the device in whoever still holds them; they then
    // name no buffer.
    for (auto& [key, clip] : Cache()) {
        if (!clip || !clip->buffer) continue;
        ALuint b = clip->buffer;
        alDeleteBuffers(1, &b);
        // Play turns away clips with buffer 0, so a surviving clip cannot reach a deleted buffer.
        clip->buffer = 0;
    }
    // A context must not be current when destroyed, and must be gone before its device can close.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context));
    alcCloseDevice(Dev(device));
}

std::shared_ptr<AudioClip> OpenAlAudioDevice::Decode(const std::string& kind, const std::string& name, const std::string& path,
                                                     std::string& error) {
    auto clip = std::make_shared<AudioClip>();
    clip->kind = kind;
    clip->name = name;
    clip->path = path;
    std::vector<int16_t> samples;
    if (!ReadSoundFile(path, *clip, &samples, error)) return nullptr;
    if (clip->channels > 2) {
        error = std::to_string(clip->channels) + " channels (mono or stereo only)";
        return nullptr;
    }
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // OpenAL copies the samples, so the local vector may go when the function returns. The size is
    // in bytes: 1000 stereo frames are 4000.
    alBufferData(buffer, clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->sampleRate);
    if (ALenum err = alGetError(); err != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        error = "OpenAL rejected the samples (error " + std::to_string(err) + ")";
        return nullptr;
    }
    clip->buffer = buffer;
    return clip;
}

// A paused source counts as busy, so Play does not treat it as idle.
bool OpenAlAudioDevice::SlotPlaying(const Slot& slot) const {
    ALint state = AL_STOPPED;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// A match says only that the slot has not been reused. The generation outlives the sound, so
// IsPlaying also checks the source's state.
const OpenAlAudioDevice::Slot* OpenAlAudioDevice::Find(Voice voice) const {
    if (!voice || voice.slot >= slots.size()) return nullptr;
    const Slot& s = slots[voice.slot];
    return s.generation == voice.generation ? &s : nullptr;
}

// Takes the first idle slot, or else cuts off the non-looping sound that started earliest. Loops
// are not cut off: with starts 7 (loop), 9 and 8, the third slot is taken. If all are loops, the
// new sound is dropped, with one warning per device.
Voice OpenAlAudioDevice::Play(const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) {
    if (!clip || !clip->buffer || slots.empty()) return {};
    int chosen = -1;
    for (size_t i = 0; i < slots.size() && chosen < 0; ++i)
        if (!SlotPlaying(slots[i])) chosen = static_cast<int>(i);
    if (chosen < 0) {
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].loop && (chosen < 0 || slots[i].startedAt < slots[chosen].startedAt)) chosen = static_cast<int>(i);
    }
    if (chosen < 0) {
        if (!warnedFull) Log::Warning("Every sound source is playing a loop; a sound was dropped");
        warnedFull = true;
        return {};
    }
    Slot& s = slots[chosen];
    // The buffer of a playing source cannot be changed, so it is stopped first.
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, static_cast<ALint>(clip->buffer));
    alSourcef(s.source, AL_GAIN, ClampVolume(volume));
    alSourcef(s.source, AL_PITCH, ClampPitch(pitch));
    alSourcei(s.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);  // 2D: no placement, no distance fall-off
    alSource3f(s.source, AL_POSITION, 0, 0, 0);
    alSourcePlay(s.source);
    // From here the voice of the slot's previous sound no longer matches.
    s.generation = nextGeneration++;
    if (nextGeneration == 0) nextGeneration = 1;
    s.startedAt = ++plays;
    s.loop = loop;
    s.clip = clip;
    return {static_cast<uint32_t>(chosen), s.generation};
}

void OpenAlAudioDevice::Stop(Voice voice) {
    // The slot keeps its clip until the next Update sees the source stopped.
    if (const Slot* s = Find(voice)) alSourceStop(s->source);
}

bool OpenAlAudioDevice::IsPlaying(Voice voice) const {
    const Slot* s = Find(voice);
    return s && SlotPlaying(*s);
}

void OpenAlAudioDevice::SetVolume(Voice voice, float volume) {
    if (const Slot* s = Find(voice)) alSourcef(s->source, AL_GAIN, ClampVolume(volume));
}

void OpenAlAudioDevice::SetPitch(Voice voice, float pitch) {
    if (const Slot* s = Find(voice)) alSourcef(s->source, AL_PITCH, ClampPitch(pitch));
}

void OpenAlAudioDevice::Update(float) {
    // OpenAL mixes on its own thread; only let go of clips that finished.
    for (auto& s : slots)
        if (s.clip && !SlotPlaying(s)) s.clip.reset();
}

void OpenAlAudioDevice::StopAll() {
    // The generations stay, so old voices still match their slots but report not playing.
    for (auto& s : slots) alSourceStop(s.source);
}

void OpenAlAudioDevice::SetMasterVolume(float volume) {
    masterVolume = ClampVolume(volume);
    // Listener gain multiplies the gain of each source, so the voices' own volumes stay untouched.
    alListenerf(AL_GAIN, masterVolume);
}

}  // namespace engine
