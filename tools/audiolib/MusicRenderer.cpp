/*
 * Each note is synthesised alone and panned into a dry stereo mix, with a second, scaled copy
 * going to a send mix when its instrument asks for one. The echo works from the send mix, then the
 * result is wrapped to the loop length and normalised. Buffers hold interleaved left/right
 * samples, while offsets and loop lengths count frames.
 */
#include "MusicRenderer.h"

#include "Loudness.h"
#include "Pitch.h"
#include "Random.h"
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace blockfall::tools {

namespace {

void MixPanned(AudioBuffer& into, const std::vector<float>& voice, size_t offset, double pan, double level) {
    // Equal-power pan, scaled so the centre keeps full level on both sides.
    double angle = (pan + 1.0) * std::numbers::pi / 4.0;
    // Pan 0 gives cos(pi/4) * sqrt2 = 1 on both sides; pan -1 gives about 1.41 left and 0 right.
    float left = static_cast<float>(std::cos(angle) * std::numbers::sqrt2 * level);
    float right = static_cast<float>(std::sin(angle) * std::numbers::sqrt2 * level);
    size_t need = (offset + voice.size()) * 2;
    if (into.samples.size() < need) {
        into.samples.resize(need, 0.0f);
    }
    for (size_t i = 0; i < voice.size(); ++i) {
        into.samples[(offset + i) * 2] += voice[i] * left;
        into.samples[(offset + i) * 2 + 1] += voice[i] * right;
    }
}

}  // namespace

size_t MusicRenderer::LoopFrames(const MusicScript& script, int sampleRate) {
    return static_cast<size_t>(std::lround(script.totalSteps * script.StepSeconds() * sampleRate));
}

AudioBuffer MusicRenderer::Render(const MusicScript& script, int sampleRate) {
    AudioBuffer dry{2, sampleRate, {}};
    AudioBuffer send{2, sampleRate, {}};
    double stepSeconds = script.StepSeconds();
    for (size_t n = 0; n < script.notes.size(); ++n) {
        const MusicNote& note = script.notes[n];
        const Instrument& instrument = script.instruments[note.instrument];
        double gate = note.lengthSteps * stepSeconds * instrument.gate;
        double hz = Pitch::Transpose(note.hz, instrument.transpose);
        std::vector<float> samples =
            Voice::Render(instrument, hz, gate, note.velocity, Random::Hash(script.seed, note.instrument, n), sampleRate);
        // Rounded from the absolute step, so rounding errors don't add up from note to note.
        size_t offset = static_cast<size_t>(std::lround(note.startStep * stepSeconds * sampleRate));
        MixPanned(dry, samples, offset, instrument.pan, 1.0);
        if (instrument.send > 0.0) {
            MixPanned(send, samples, offset, instrument.pan, instrument.send);
        }
    }
    // Starts from the dry mix, so instruments with no send are still heard.
    AudioBuffer out = dry;
    Echo::Apply(script.echo, send, out);

    // Fold everything past the loop end back onto the start (more than once
    // if a tail is longer than the loop).
    size_t loop = LoopFrames(script, sampleRate);
    AudioBuffer looped{2, sampleRate, std::vector<float>(loop * 2, 0.0f)};
    // An empty loop would make the modulo below divide by zero. As loop * 2 is even, wrapping
    // keeps left and right apart: with 100 frames, sample 205 lands on 5.
    if (loop > 0) {
        for (size_t i = 0; i < out.samples.size(); ++i) {
            looped.samples[i % (loop * 2)] += out.samples[i];
        }
    }
    Loudness::Normalise(looped, Loudness::Integrated(looped), script.loudness, script.peak);
    return looped;
}

}  // namespace blockfall::tools
