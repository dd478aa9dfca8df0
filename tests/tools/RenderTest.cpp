// Render checks: what comes out of the renderers and writers is usable by
// the game (levels, lengths, loops, files that read back).
#include "AudioFileWriter.h"
#include "Loudness.h"
#include "MusicParser.h"
#include "MusicRenderer.h"
#include "Pitch.h"
#include "PngWriter.h"
#include "SoundParser.h"
#include "SoundRenderer.h"
#include "SpriteParser.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/TempDirectory.h"

using namespace blockfall::tools;

namespace {

SoundScript Sound(const std::string& text) {
    SoundParseResult result = SoundParser::Parse("t.sound", text);
    EXPECT_FALSE(result.error) << result.error->Describe();
    return result.script;
}

MusicScript Music(const std::string& text) {
    MusicParseResult result = MusicParser::Parse("t.music", text);
    EXPECT_FALSE(result.error) << result.error->Describe();
    return result.script;
}

// A folder of this run's own: the system temp folder is shared with every
// other test run on the machine, which writes the same names.
std::string TempPath(const std::string& name) {
    static const TempDirectory directory;
    return directory.File(name);
}

}  // namespace

TEST(Pitch, NoteNames) {
    struct Case {
        const char* name;
        double hz;
    };
    const Case cases[] = {{"A4", 440.0},     {"C4", 261.6256}, {"a4", 440.0},  {"A#4", 466.1638},
                          {"Bb3", 233.0819}, {"C-1", 8.1758},  {"E2", 82.4069}};
    for (const Case& c : cases) {
        auto hz = Pitch::FromNoteName(c.name);
        ASSERT_TRUE(hz.has_value()) << c.name;
        EXPECT_NEAR(*hz, c.hz, 1e-3) << c.name;
    }
    for (const char* bad : {"H4", "A", "A44", "#4", "Cb", "440"}) {
        EXPECT_FALSE(Pitch::FromNoteName(bad).has_value()) << bad;
    }
}

TEST(SoundRenderer, HitsLoudnessTargetUnderPeakCeilingAndRepeats) {
    SoundScript script = Sound(
        "loudness -16\npeak -1\nseed 4\n"
        "voice\n  wave triangle\n  pitch 440\n  length 0.5\nend\n"
        "voice\n  wave noise\n  length 0.3\n  volume 0.1\nend\n");
    AudioBuffer a = SoundRenderer::Render(script);
    AudioBuffer b = SoundRenderer::Render(script);
    EXPECT_EQ(a.channels, 1);
    EXPECT_EQ(a.sampleRate, 44100);
    EXPECT_NEAR(a.Seconds(), 0.58, 0.02);  // 0.5 s held, 0.08 s release
    EXPECT_NEAR(Loudness::MaxWindow(a, 0.2), -16.0, 0.1);
    EXPECT_LE(Loudness::PeakDb(a), -1.0 + 1e-3);
    EXPECT_EQ(a.samples, b.samples);    // same script and seed, same clip
    EXPECT_EQ(a.samples.back(), 0.0f);  // the cut ends on silence

    script.seed = 5;
    EXPECT_NE(SoundRenderer::Render(script).samples, a.samples);
}

TEST(SoundRenderer, ShortClickStopsAtPeakCeiling) {
    AudioBuffer click = SoundRenderer::Render(Sound("loudness -6\npeak -3\nvoice\n  length 0.005\nend\n"));
    EXPECT_NEAR(Loudness::PeakDb(click), -3.0, 0.01);
    EXPECT_LT(Loudness::MaxWindow(click, 0.2), -6.0);
}

TEST(MusicRenderer, LoopIsExactlyTheSongAndRingingWrapsToTheStart) {
    // One bar of 8 steps at 120 BPM, 2 steps a beat: 2 seconds. The last
    // note is held to the very end, so its release must reappear at the start.
    MusicScript script = Music(
        "tempo 120\nsteps 2\n"
        "instrument pad\n  wave sine\n  envelope 0.01 0.1 0.8 0.4\nend\n"
        "pattern p\n  pad . . . . . . A4 -\nend\n"
        "song p\n");
    AudioBuffer loop = MusicRenderer::Render(script);
    ASSERT_EQ(loop.channels, 2);
    EXPECT_EQ(loop.Frames(), 88200u);
    EXPECT_EQ(MusicRenderer::LoopFrames(script, 44100), 88200u);
    EXPECT_NEAR(Loudness::Integrated(loop), -20.0, 0.1);
    float startLevel = 0.0f;
    for (size_t i = 0; i < 2205 * 2; ++i) {  // first 50 ms
        startLevel = std::max(startLevel, std::abs(loop.samples[i]));
    }
    EXPECT_GT(startLevel, 0.05f);
    // Silent in the middle, where nothing plays and no release reaches.
    for (size_t i = 44100 * 2; i < 66150 * 2; ++i) {
        ASSERT_EQ(loop.samples[i], 0.0f) << i;
    }
}

TEST(AudioFileWriter, WavAndOggReadBack) {
    // A second, and a level track's two minutes (one long write once crashed
    // the Vorbis encoder).
    for (size_t seconds : {1, 120}) {
        SCOPED_TRACE(seconds);
        AudioBuffer stereo{2, 44100, std::vector<float>(44100 * 2 * seconds)};
        for (size_t i = 0; i < stereo.Frames(); ++i) {
            stereo.samples[i * 2] = 0.5f * static_cast<float>(std::sin(i * 0.05));
            stereo.samples[i * 2 + 1] = -stereo.samples[i * 2];
        }
        for (const char* name : {"tone.wav", "tone.ogg"}) {
            std::string path = TempPath(name);
            std::string error;
            ASSERT_TRUE(AudioFileWriter::Write(stereo, path, error)) << error;
            SF_INFO info{};
            SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
            ASSERT_NE(file, nullptr) << name;
            EXPECT_EQ(info.channels, 2) << name;
            EXPECT_EQ(info.samplerate, 44100) << name;
            EXPECT_EQ(info.frames, static_cast<sf_count_t>(44100 * seconds)) << name;
            std::vector<float> back(static_cast<size_t>(info.frames) * 2);
            sf_readf_float(file, back.data(), info.frames);
            sf_close(file);
            EXPECT_NEAR(back[20000], stereo.samples[20000], 0.02) << name;
            size_t late = back.size() - 20000;
            EXPECT_NEAR(back[late], stereo.samples[late], 0.02) << name;
        }
    }
    AudioBuffer stereo{2, 44100, std::vector<float>(44100 * 2)};
    std::string error;
    EXPECT_FALSE(AudioFileWriter::Write(stereo, TempPath("tone.mp3"), error));
    EXPECT_EQ(error, "output must end in .wav or .ogg");
}

TEST(PngWriter, PictureReadsBackPixelForPixel) {
    SpriteParseResult parsed = SpriteParser::Parse("t.sprite", "colour r #ff000080\nsize 2 1\nframe x\nr.\n");
    ASSERT_FALSE(parsed.error);
    std::string path = TempPath("x.png");
    std::string error;
    ASSERT_TRUE(PngWriter::Write(parsed.pictures[0].image, path, error)) << error;

    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0);
    png.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_NE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(png.width, 2u);
    EXPECT_EQ(png.height, 1u);
    const unsigned char expected[] = {255, 0, 0, 128, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(pixels.begin(), pixels.end()),
              std::vector<unsigned char>(std::begin(expected), std::end(expected)));
}
