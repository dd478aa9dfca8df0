/*
 * Renders each note of each voice separately and adds it into one mono buffer at its start time.
 * The echo is applied to the finished mix, then the quiet tail is cut and faded, and the loudness
 * is set last. The echo has to come before the trim, or its repeats would be added after the cut.
 */
#include "SoundRenderer.h"

#include "Loudness.h"
#include "Random.h"
#include "Voice.h"

#include <algorithm>
#include <cmath>

namespace blockfall::tools {

namespace {

// Seconds of the loudest stretch that sets a clip's loudness: about the span
// the ear sums a short effect over.
constexpr double LOUDNESS_WINDOW = 0.2;
// Trailing samples quieter than this, relative to the peak, are cut.
constexpr double TRIM_DB = -70.0;
constexpr double FADE_SECONDS = 0.003;

void MixAt(std::vector<float>& into, const std::vector<float>& voice, size_t offset) {
    if (into.size() < offset + voice.size()) {
        into.resize(offset + voice.size(), 0.0f);
    }
    for (size_t i = 0; i < voice.size(); ++i) {
        into[offset + i] += voice[i];
    }
}

void TrimTail(AudioBuffer& buffer) {
    float peak = 0.0f;
    for (float s : buffer.samples) {
        peak = std::max(peak, std::abs(s));
    }
    // -70 dB is a factor of about 0.000316. An all-zero clip has threshold 0, and the <= below
    // then trims it to empty.
    float threshold = peak * static_cast<float>(std::pow(10.0, TRIM_DB / 20.0));
    size_t end = buffer.samples.size();
    while (end > 0 && std::abs(buffer.samples[end - 1]) <= threshold) {
        --end;
    }
    buffer.samples.resize(end);
    // A short fade so the cut never clicks.
    size_t fade = std::min(end, static_cast<size_t>(FADE_SECONDS * buffer.sampleRate));
    // Runs backwards from the end: i = 0 scales the last sample to zero, and earlier ones approach
    // full level. At 44100 Hz the fade is 132 samples, or the whole clip if that is shorter.
    for (size_t i = 0; i < fade; ++i) {
        buffer.samples[end - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
}

}  // namespace

AudioBuffer SoundRenderer::Render(const SoundScript& script, int sampleRate) {
    AudioBuffer dry;
    dry.channels = 1;
    dry.sampleRate = sampleRate;
    for (size_t v = 0; v < script.voices.size(); ++v) {
        const SoundVoice& voice = script.voices[v];
        std::vector<std::optional<double>> notes = voice.notes;
        if (notes.empty()) {
            notes.push_back(voice.instrument.pitch);
        }
        double step = voice.step > 0.0 ? voice.step : voice.length;
        for (size_t n = 0; n < notes.size(); ++n) {
            // A rest makes no sound but still uses up its index, so with step 0.06 the note after
            // it starts 0.12 s after the one before.
            if (!notes[n]) {
                continue;
            }
            double start = voice.at + step * static_cast<double>(n);
            std::vector<float> samples =
                Voice::Render(voice.instrument, *notes[n], voice.length, 1.0, Random::Hash(script.seed, v, n), sampleRate);
            MixAt(dry.samples, samples, static_cast<size_t>(std::lround(start * sampleRate)));
        }
    }
    AudioBuffer out = dry;
    Echo::Apply(script.echo, dry, out);
    TrimTail(out);
    Loudness::Normalise(out, Loudness::MaxWindow(out, LOUDNESS_WINDOW), script.loudness, script.peak);
    return out;
}

}  // namespace blockfall::tools
