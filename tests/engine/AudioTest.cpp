/*
 * Checks sound loading, voices and the sound emitter against short WAV files written to a scratch
 * folder. Clips are loaded by folder and name, a device turns a clip into a voice handle, and the
 * emitter holds such a handle for its object. The silent device has no clock of its own, so
 * playback ends after enough calls to Update, which makes durations testable without waiting. The
 * last test repeats the basics on OpenAL and avoids exact timing there, because the mixer runs at
 * its own pace.
 */
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/core/Assets.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "support/TestRuntime.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::Log;
using engine::NullAudioDevice;
using engine::Voice;

namespace {

// A 16-bit PCM WAV of a quiet tone.
void WriteWav(const std::filesystem::path& path, float seconds, int rate, int channels) {
    std::filesystem::create_directories(path.parent_path());
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    // A frame holds one sample per channel at two bytes each. Two seconds of mono at 8000 Hz are
    // 16000 frames and 32000 bytes.
    const uint32_t dataBytes = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers copy the bytes as they lie in memory. WAV numbers are little-endian, so this
    // layout depends on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first eight bytes: the header is 44 bytes long, so 36 of
    // them count along with the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes long, and the 1 after it marks uncompressed PCM.
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(rate);
    // Bytes per second, followed by bytes per frame. Both must agree with the rate, channels and
    // sample size or a reader may reject the file or misjudge its length.
    u32(rate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) u16(static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 0.1))));
}

// Sounds under a scratch asset folder: sounds/beep (2 s mono), music/theme
// (1 s stereo), sounds/broken (not a sound file).
class AudioTest : public ::testing::Test {
protected:
    // Remembers the global asset folder before replacing it, so that TearDown can put it back for
    // other tests.
    void SetUp() override {
        savedAssets = engine::Assets::AssetDir();
        dir = std::filesystem::temp_directory_path() / ("audio-test-" + std::to_string(::getpid()));
        WriteWav(dir / "sounds" / "beep.wav", 2.0f, 8000, 1);
        WriteWav(dir / "music" / "theme.wav", 1.0f, 22050, 2);
        std::ofstream(dir / "sounds" / "broken.wav") << "not a sound";
        engine::Assets::SetAssetDir(dir.string());
        Log::Clear();
    }
    void TearDown() override {
        engine::Assets::SetAssetDir(savedAssets);
        std::error_code ec;
        // The overload with an error code does not throw when the folder cannot be removed, so
        // cleanup trouble does not fail a test.
        std::filesystem::remove_all(dir, ec);
    }
    // Advances the silent device in frames of 0.1 s.
    static void Run(NullAudioDevice& device, float seconds) {
        // Rounds to whole steps. A difference such as 2.1f - 1.9f may come out slightly below 0.2,
        // and cutting off the fraction would lose a step.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 10)); ++i) device.Update(0.1f);
    }

    std::filesystem::path dir;
    std::string savedAssets;
};

}  // namespace

TEST_F(AudioTest, ClipsLoadOnceWithTheirLength) {
    NullAudioDevice device;
    auto beep = device.LoadClip("sounds", "beep");
    ASSERT_TRUE(beep);
    EXPECT_NEAR(beep->length, 2.0f, 1e-4);
    EXPECT_EQ(beep->channels, 1);
    // The second request returns the same clip, so the file is not loaded into a new one.
    EXPECT_EQ(device.LoadClip("sounds", "beep"), beep);
    auto theme = device.LoadClip("music", "theme");
    ASSERT_TRUE(theme);
    EXPECT_NEAR(theme->length, 1.0f, 1e-4);
    EXPECT_EQ(theme->channels, 2);
    EXPECT_FALSE(device.LoadClip("music", "beep"));  // kinds are separate folders
}

TEST_F(AudioTest, MissingAndBrokenClipsLogOnceAndPlayNothing) {
    NullAudioDevice device;
    // Asking three times shows that a failure is remembered: each bad clip gets one log line, not
    // one per request.
    for (int i = 0; i < 3; ++i) {
        auto clip = device.LoadClip("sounds", "nope");
        EXPECT_FALSE(clip);
        // Playing an empty clip is allowed and gives back a voice that tests false.
        EXPECT_FALSE(device.Play(clip, 1, 1, false));
        EXPECT_FALSE(device.LoadClip("sounds", "broken"));
    }
    std::string wav = (dir / "sounds" / "nope.wav").string();
    EXPECT_EQ(Log::Count("Missing audio clip \"nope\": no file " + wav + " or .ogg"), 1);
    ASSERT_EQ(Log::Lines().size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the decoder's own wording open.
    EXPECT_EQ(Log::Lines()[1].rfind((dir / "sounds" / "broken.wav").string() + ": cannot read the audio clip: ", 0), 0u);
    EXPECT_EQ(device.PlayingCount(), 0);
    EXPECT_FALSE(device.LoadClip("sounds", ""));  // no clip set is not a fault
    EXPECT_EQ(Log::Lines().size(), 2u);

    // A run without rendered sounds can still time its sounds.
    NullAudioDevice standIn(1.5f);
    auto clip = standIn.LoadClip("sounds", "nope");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->length, 1.5f);
    EXPECT_EQ(Log::Count("Missing audio clip \"nope\": no file " + wav + " or .ogg"), 2);
}

TEST_F(AudioTest, SilentVoicesEndAfterLengthOverPitch) {
    // Names a moment just before and one just after the expected end, in multiples of the 0.1 s
    // step.
    struct Case {
        float pitch;
        float stillPlayingAt, endedAt;  // seconds of Update
    };
    const std::vector<Case> cases = {
        {1.0f, 1.9f, 2.1f},
        {0.8f, 2.4f, 2.6f},  // 2 s / 0.8 = 2.5 s
        {1.2f, 1.6f, 1.7f},  // 2 s / 1.2 = 1.67 s
        {2.0f, 0.9f, 1.1f},
    };
    for (const auto& c : cases) {
        NullAudioDevice device;
        Voice v = device.Play(device.LoadClip("sounds", "beep"), 1, c.pitch, false);
        ASSERT_TRUE(v);
        EXPECT_TRUE(device.IsPlaying(v));
        Run(device, c.stillPlayingAt);
        EXPECT_TRUE(device.IsPlaying(v)) << "pitch " << c.pitch;
        // Advances by the remaining difference, since the device has already run up to the first
        // moment.
        Run(device, c.endedAt - c.stillPlayingAt);
        EXPECT_FALSE(device.IsPlaying(v)) << "pitch " << c.pitch;
    }
}

TEST_F(AudioTest, SilentVoicesStopLoopAndChangeWhilePlaying) {
    NullAudioDevice device;
    auto beep = device.LoadClip("sounds", "beep");

    Voice looped = device.Play(beep, 1, 1, true);
    // Five seconds are two and a half passes of the 2 s clip, so a voice that did not loop would
    // have ended.
    Run(device, 5);
    EXPECT_TRUE(device.IsPlaying(looped));
    device.Stop(looped);
    EXPECT_FALSE(device.IsPlaying(looped));

    // A stale voice never reaches the sound that took its slot.
    Voice next = device.Play(beep, 1, 1, false);
    // The new voice gets the same slot number, so the handle must carry more than the slot for the
    // old one to be told apart.
    EXPECT_EQ(next.slot, looped.slot);
    device.Stop(looped);
    device.SetVolume(looped, 0);
    EXPECT_TRUE(device.IsPlaying(next));
    EXPECT_EQ(device.VolumeOf(next), 1);

    // Halfway through, double speed leaves half a second.
    Run(device, 1);
    // One of the two seconds has been played. At double speed the rest takes 0.5 s: still playing
    // after 0.4 s, finished after 0.6 s.
    device.SetPitch(next, 2);
    Run(device, 0.4f);
    EXPECT_TRUE(device.IsPlaying(next));
    Run(device, 0.2f);
    EXPECT_FALSE(device.IsPlaying(next));

    // Volumes stay in 0..1; pitch stays above zero.
    Voice loud = device.Play(beep, 1.2f, 0, false);
    EXPECT_EQ(device.VolumeOf(loud), 1);
    EXPECT_GT(device.PitchOf(loud), 0);
    device.SetVolume(loud, -1);
    EXPECT_EQ(device.VolumeOf(loud), 0);

    // A looping voice is included because it would never end without being stopped.
    device.Play(beep, 1, 1, true);
    device.StopAll();
    EXPECT_EQ(device.PlayingCount(), 0);
}

TEST_F(AudioTest, EmitterReadsItsKeysAndPlays) {
    NullAudioDevice device;
    // This emitter belongs to no object, so the device is passed to it explicitly.
    AudioSource source;
    nlohmann::json props = {{"clip", "theme"}, {"kind", "music"}, {"volume", 0.4},
                            {"pitch", 0.5},    {"loop", false},   {"playOnAwake", true}};
    engine::PropReader reader(props, "Music/AudioSource", nullptr);
    source.Configure(reader);
    // Finish returns the problems found while reading, including keys nobody asked for. An empty
    // result means that every key was known and valid.
    EXPECT_TRUE(reader.Finish().empty());
    EXPECT_EQ(source.kind, "music");
    EXPECT_TRUE(source.playOnAwake);
    EXPECT_NEAR(source.Clip(device)->length, 1.0f, 1e-4);

    source.Play(device);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(device.VolumeOf(source.CurrentVoice()), 0.4f);
    source.SetVolume(0.1f);
    EXPECT_FLOAT_EQ(device.VolumeOf(source.CurrentVoice()), 0.1f);
    // The emitter limits its stored volume as well, so 3 reads back as 1.
    source.SetVolume(3);
    EXPECT_EQ(source.Volume(), 1);
    // Back to normal speed right away: the 1 s clip ends after 1 s, not 2.
    source.SetPitch(1);
    Run(device, 0.9f);
    EXPECT_TRUE(source.IsPlaying());
    Run(device, 0.2f);
    EXPECT_FALSE(source.IsPlaying());

    source.Play(device);
    // Changing the clip ends the voice of the old one and does not start the new one.
    source.SetClip("other");
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(device.PlayingCount(), 0);

    // One wrong value and one unknown key must both be reported, and the rejected kind leaves the
    // default "sounds" in place.
    nlohmann::json bad = {{"kind", "speech"}, {"volumes", 1}};
    engine::PropReader badReader(bad, "Music/AudioSource", nullptr);
    AudioSource other;
    other.Configure(badReader);
    EXPECT_EQ(badReader.Finish(), (std::vector<std::string>{"Music/AudioSource.kind: expected \"sounds\" or \"music\"",
                                                            "Music/AudioSource: unknown property \"volumes\""}));
    EXPECT_EQ(other.kind, "sounds");
}

TEST_F(AudioTest, EmitterStopsWhenItsObjectGoesAway) {
    TestRuntime rt;
    // Set after the runtime is constructed, so the scratch folder applies whatever folder that
    // construction left in force.
    engine::Assets::SetAssetDir(dir.string());
    // Casting to a reference throws if the global device is not the silent one, which stops the
    // test before its device counts are read.
    auto& device = dynamic_cast<NullAudioDevice&>(engine::Audio());

    auto& obj = rt.scene().CreateObject("Speaker");
    auto& source = obj.AddComponent<AudioSource>();
    source.clip = "beep";
    source.loop = true;
    // Without an argument the emitter plays on the global device, the one whose voices are counted
    // below.
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.ClipLength(), 2.0f, 1e-4);
    obj.SetActive(false);
    EXPECT_FALSE(source.IsPlaying());

    // Becoming active again plays only when asked to.
    obj.SetActive(true);
    EXPECT_EQ(device.PlayingCount(), 0);
    source.playOnAwake = true;
    // playOnAwake takes effect when the object becomes active, so the object is switched off and
    // on again.
    obj.SetActive(false);
    obj.SetActive(true);
    EXPECT_TRUE(source.IsPlaying());

    // Destroys the object while its loop is playing. Both obj and source are invalid afterwards,
    // so the device is asked instead.
    rt.scene().DestroyImmediate(&obj);
    EXPECT_EQ(device.PlayingCount(), 0);

    // A missing clip: no length, no sound, one line.
    auto& mute = rt.scene().CreateObject("Mute").AddComponent<AudioSource>();
    mute.clip = "nope";
    mute.Play();
    mute.Play();
    EXPECT_FALSE(mute.IsPlaying());
    EXPECT_EQ(mute.ClipLength(), 0);
    EXPECT_EQ(Log::Lines().size(), 1u);
}

TEST_F(AudioTest, OpenAlPlaysOnTheNullOutput) {
    // The null output mixes without a sound card; the test target sets it,
    // and a direct run gets it here.
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::string error;
    auto device = engine::OpenAlAudioDevice::Open(error);
    // A machine that cannot open OpenAL skips the test rather than failing it.
    if (!device) GTEST_SKIP() << "no OpenAL device: " << error;

    auto beep = device->LoadClip("sounds", "beep");
    auto theme = device->LoadClip("music", "theme");
    ASSERT_TRUE(beep);
    ASSERT_TRUE(theme);
    // OpenAL uses 0 for "no buffer", so a loaded clip must carry another number.
    EXPECT_NE(beep->buffer, 0u);
    EXPECT_NEAR(beep->length, 2.0f, 1e-4);
    EXPECT_FALSE(device->LoadClip("sounds", "broken"));

    // Loops keep playing until stopped, whatever the mixer's pace.
    Voice a = device->Play(beep, 0.5f, 1.2f, true);
    Voice b = device->Play(theme, 2.0f, 0.8f, true);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_TRUE(device->IsPlaying(a));
    device->SetVolume(a, 0.2f);
    device->SetPitch(a, 0.9f);
    device->SetMasterVolume(0.5f);
    EXPECT_EQ(device->MasterVolume(), 0.5f);
    device->Update(0.016f);
    device->Stop(a);
    EXPECT_FALSE(device->IsPlaying(a));
    EXPECT_TRUE(device->IsPlaying(b));

    // More sounds than sources: the oldest one that does not loop is cut.
    std::vector<Voice> voices;
    // The requests outnumber the sources by four, and the looping theme occupies one as well. The
    // theme is the oldest voice but loops, so the first beep is the one to give way.
    for (int i = 0; i < engine::OpenAlAudioDevice::SOURCE_COUNT + 4; ++i) voices.push_back(device->Play(beep, 1, 1, false));
    // Every request returned a valid handle, including those whose sound was cut later. A true
    // handle therefore does not mean that the sound is still playing.
    for (auto& v : voices) EXPECT_TRUE(v);
    EXPECT_TRUE(device->IsPlaying(b));
    EXPECT_FALSE(device->IsPlaying(voices.front()));
    EXPECT_TRUE(device->IsPlaying(voices.back()));

    // Stops the loop and the one-shot sounds together; without it the theme would play on.
    device->StopAll();
    EXPECT_FALSE(device->IsPlaying(b));
    EXPECT_FALSE(device->IsPlaying(voices.back()));
}
