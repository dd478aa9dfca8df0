/*
 * Holds what the audio backends share (choice of device, clip cache, limits, sound file reading)
 * and the emitter component on top of them. An emitter resolves its clip through a device's
 * LoadClip, which calls the backend's Decode or Missing on a cache miss, then hands the clip to
 * that device's Play. It keeps the returned voice together with the device that gave it, and later
 * stops or changes go to that same device.
 */
#include "engine/audio/Audio.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/core/Assets.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::Create(bool headless) {
    if (headless) return std::make_unique<NullAudioDevice>();
    std::string error;
    if (auto device = OpenAlAudioDevice::Open(error)) return device;
    Log::Warning("No sound device (" + error + "); playing silently");
    return std::make_unique<NullAudioDevice>();
}

float AudioDevice::ClampVolume(float volume) {
    if (!(volume > 0)) return 0;  // also NaN
    return std::min(volume, 1.0f);
}

// Keeps pitch within 0.01 to 100. The negated test also sends NaN to the minimum.
float AudioDevice::ClampPitch(float pitch) {
    constexpr float MIN_PITCH = 0.01f;
    if (!(pitch > MIN_PITCH)) return MIN_PITCH;
    return std::min(pitch, 100.0f);
}

// An empty name means no clip and is neither logged nor cached.
std::shared_ptr<AudioClip> AudioDevice::LoadClip(const std::string& kind, const std::string& name) {
    if (name.empty()) return nullptr;
    std::string key = kind + "/" + name;
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    std::shared_ptr<AudioClip> clip;
    std::string wav = Assets::AssetPath(kind, name, ".wav");
    std::string ogg = Assets::AssetPath(kind, name, ".ogg");
    std::error_code ec;
    // The .wav wins when both files exist.
    std::string path = std::filesystem::is_regular_file(wav, ec) ? wav : std::filesystem::is_regular_file(ogg, ec) ? ogg : "";
    if (path.empty()) {
        Log::Error("Missing audio clip \"" + name + "\": no file " + wav + " or .ogg");
        clip = Missing(kind, name);
    } else {
        std::string error;
        clip = Decode(kind, name, path, error);
        if (!clip) Log::Error(path + ": cannot read the audio clip: " + error);
    }
    // Failures are stored as well, so a file added or repaired later is not noticed by this
    // device.
    cache.emplace(key, clip);
    return clip;
}

// Without a samples vector only the header is used, and the length is the one it announces. With
// one, the length is corrected to the frames really read.
bool AudioDevice::ReadSoundFile(const std::string& path, AudioClip& info, std::vector<int16_t>* samples, std::string& error) {
    SF_INFO sf{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sf);
    if (!file) {
        error = sf_strerror(nullptr);
        return false;
    }
    bool ok = true;
    if (sf.samplerate <= 0 || sf.channels <= 0 || sf.frames < 0) {
        error = "no sound in the file";
        ok = false;
    } else {
        info.sampleRate = sf.samplerate;
        info.channels = sf.channels;
        info.length = static_cast<float>(static_cast<double>(sf.frames) / sf.samplerate);
        if (samples) {
            // A frame holds one sample per channel: 1000 stereo frames need 2000 values.
            samples->resize(static_cast<size_t>(sf.frames) * sf.channels);
            sf_count_t got = sf_readf_short(file, samples->data(), sf.frames);
            if (got < 0) {
                error = sf_strerror(file);
                ok = false;
            } else {
                // Some encoded files announce more frames than they hold.
                samples->resize(static_cast<size_t>(got) * sf.channels);
                info.length = static_cast<float>(static_cast<double>(got) / sf.samplerate);
            }
        }
    }
    sf_close(file);
    return ok;
}

// ---------------------------------------------------------------------------
// AudioSource

void AudioSource::Configure(PropReader& reader) {
    reader.Read("clip", clip);
    reader.Read("kind", kind);
    if (kind != "sounds" && kind != "music") {
        reader.Fail("kind", "expected \"sounds\" or \"music\"");
        kind = "sounds";
    }
    // Volume is clamped here, but pitch is kept as given; the devices in these files clamp it when
    // they use it.
    reader.Read("volume", volume);
    volume = AudioDevice::ClampVolume(volume);
    reader.Read("pitch", pitch);
    reader.Read("loop", loop);
    reader.Read("playOnAwake", playOnAwake);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { StopVoice(); }

void AudioSource::OnDestroy() { StopVoice(); }

// A clip already resolved for the current kind and name is returned without asking for the running
// device, whichever device loaded it.
const AudioClip* AudioSource::Clip() {
    if (loadedFrom && loadedKey == kind + "/" + clip) return loaded.get();
    return Clip(Audio());
}

const AudioClip* AudioSource::Clip(AudioDevice& device) {
    std::string key = kind + "/" + clip;
    // Comparing the key catches direct changes to the public clip and kind fields. A missing clip
    // also records its key, so its nullptr is reused.
    if (key != loadedKey || loadedFrom != &device) {
        loaded = device.LoadClip(kind, clip);
        loadedKey = key;
        loadedFrom = &device;
    }
    return loaded.get();
}

float AudioSource::ClipLength() {
    const AudioClip* c = Clip();
    return c ? c->length : 0.0f;
}

void AudioSource::Play() { Play(Audio()); }

void AudioSource::Play(AudioDevice& device) {
    StopVoice();
    // Called for its effect: it brings the loaded clip up to date for this device before the next
    // line passes it on.
    if (!Clip(device)) return;
    voice = device.Play(loaded, volume, pitch, loop);
    voiceDevice = &device;
}

void AudioSource::Stop() { StopVoice(); }

void AudioSource::StopVoice() {
    // Touches no device when nothing was played, so emitters that never
    // sounded can be torn down after the device is gone.
    if (voice && voiceDevice) voiceDevice->Stop(voice);
    // Clearing both makes a second call harmless, as when OnDisable is followed by OnDestroy.
    voice = {};
    voiceDevice = nullptr;
}

bool AudioSource::IsPlaying() const { return voice && voiceDevice->IsPlaying(voice); }

void AudioSource::SetVolume(float value) {
    volume = AudioDevice::ClampVolume(value);
    if (voice) voiceDevice->SetVolume(voice, volume);
}

void AudioSource::SetPitch(float value) {
    pitch = value;
    if (voice) voiceDevice->SetPitch(voice, pitch);
}

// The same name leaves a playing sound running. A new name is only stored; its file is looked up
// at the next Clip or Play.
void AudioSource::SetClip(const std::string& name) {
    if (name == clip) return;
    StopVoice();
    clip = name;
}

}  // namespace engine
