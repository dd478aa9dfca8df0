/*
 * Measures how loud a buffer sounds and scales it to a target. Both loudness measures run each
 * channel through two filters, add up the squared results per frame and convert a mean of that
 * power to decibels; they differ only in the stretch they average. PeakDb looks at the raw samples
 * instead. Normalise takes a loudness measured beforehand by the caller, so the same gain step
 * serves either measure.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace blockfall::tools {

namespace {

// Stands for "no signal" and doubles as the mark by which Normalise recognises a clip it should
// leave alone.
constexpr double SILENCE = -200.0;

// A second-order filter that remembers its last two inputs and outputs, so samples must arrive in
// order and each channel needs its own instance.
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double Process(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages, derived for any sample rate from their analog
// prototypes (the published coefficients are for 48 kHz only).
void KWeighting(double rate, Biquad& shelf, Biquad& lowCut) {
    {
        double f0 = 1681.974450955533;
        double gain = 3.999843853973347;
        double q = 0.7071752369554196;
        // The tangent bends the corner so that it lands on f0 at this sample rate; f0 must stay
        // below half the rate.
        double k = std::tan(std::numbers::pi * f0 / rate);
        double vh = std::pow(10.0, gain / 20.0);
        double vb = std::pow(vh, 0.4996667741545416);
        double a0 = 1.0 + k / q + k * k;
        // These coefficients leave the lowest frequencies at gain 1 and lift the highest by vh,
        // about 1.585 or 4 dB.
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        double f0 = 38.13547087602444;
        double q = 0.5003270373238773;
        double k = std::tan(std::numbers::pi * f0 / rate);
        double a0 = 1.0 + k / q + k * k;
        // The three factors add up to zero, so a constant offset in the samples is removed.
        lowCut.b0 = 1.0;
        lowCut.b1 = -2.0;
        lowCut.b2 = 1.0;
        lowCut.a1 = 2.0 * (k * k - 1.0) / a0;
        lowCut.a2 = (1.0 - k / q + k * k) / a0;
    }
}

// K-weighted power of every frame, summed over the channels.
std::vector<double> WeightedPower(const AudioBuffer& buffer) {
    size_t frames = buffer.Frames();
    std::vector<double> power(frames, 0.0);
    for (int c = 0; c < buffer.channels; ++c) {
        // Fresh filters per channel keep one channel's history out of the next.
        Biquad shelf;
        Biquad lowCut;
        KWeighting(buffer.sampleRate, shelf, lowCut);
        for (size_t f = 0; f < frames; ++f) {
            double v = lowCut.Process(shelf.Process(buffer.samples[f * buffer.channels + c]));
            power[f] += v * v;
        }
    }
    return power;
}

// The threshold avoids the logarithm of zero. A mean power of 1 gives -0.691.
double ToLufs(double meanSquare) { return meanSquare > 1e-20 ? -0.691 + 10.0 * std::log10(meanSquare) : SILENCE; }

}  // namespace

double Loudness::MaxWindow(const AudioBuffer& buffer, double window) {
    std::vector<double> power = WeightedPower(buffer);
    size_t length = std::max<size_t>(1, static_cast<size_t>(window * buffer.sampleRate));
    // Running totals make the sum of any window one subtraction, however long the window is.
    std::vector<double> prefix(power.size() + 1, 0.0);
    for (size_t i = 0; i < power.size(); ++i) {
        prefix[i + 1] = prefix[i] + power[i];
    }
    if (power.size() <= length) {
        // Dividing by the full window length is what pads with silence: a clip filling a quarter
        // of the window reads about 6 dB lower. An empty buffer gives SILENCE.
        return ToLufs(prefix.back() / static_cast<double>(length));
    }
    size_t hop = std::max<size_t>(1, static_cast<size_t>(buffer.sampleRate / 100));
    double best = 0.0;
    for (size_t start = 0; start + length <= power.size(); start += hop) {
        best = std::max(best, prefix[start + length] - prefix[start]);
    }
    // The hops can miss the end, so the last full window is tried too. With 1000 frames, a window
    // of 500 and a hop of 441, the loop starts at 0 and 441, and this adds 500.
    best = std::max(best, prefix.back() - prefix[power.size() - length]);
    return ToLufs(best / static_cast<double>(length));
}

double Loudness::Integrated(const AudioBuffer& buffer) {
    std::vector<double> power = WeightedPower(buffer);
    if (power.empty()) {
        return SILENCE;
    }
    double sum = 0.0;
    for (double p : power) {
        sum += p;
    }
    return ToLufs(sum / static_cast<double>(power.size()));
}

double Loudness::PeakDb(const AudioBuffer& buffer) {
    float peak = 0.0f;
    for (float s : buffer.samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak > 0.0f ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

double Loudness::Normalise(AudioBuffer& buffer, double measured, double target, double peakDb) {
    double peak = PeakDb(buffer);
    if (measured <= SILENCE || !std::isfinite(peak)) {
        return 0.0;
    }
    // The smaller gain wins. Measured -26 with target -20 asks for 6 dB, but a peak of -3 under a
    // ceiling of -1 allows 2, so the clip ends at -24.
    double gainDb = std::min(target - measured, peakDb - peak);
    float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (float& s : buffer.samples) {
        s *= gain;
    }
    return gainDb;
}

}  // namespace blockfall::tools
