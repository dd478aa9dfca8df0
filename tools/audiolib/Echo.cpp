#include "Echo.h"

#include <algorithm>
#include <cmath>

namespace blockfall::tools {

double Echo::Tail(const Settings& s) {
    if (s.delay <= 0.0 || s.mix <= 0.0) {
        return 0.0;
    }
    if (s.feedback <= 0.0) {
        return s.delay;
    }
    double repeats = std::ceil(std::log(0.001 / s.mix) / std::log(s.feedback)) + 1.0;
    return s.delay * std::clamp(repeats, 1.0, 200.0);
}

void Echo::Apply(const Settings& s, const AudioBuffer& send, AudioBuffer& out) {
    if (s.delay <= 0.0 || s.mix <= 0.0) {
        return;
    }
    const int channels = out.channels;
    size_t delay = std::max<size_t>(1, static_cast<size_t>(std::lround(s.delay * out.sampleRate)));
    size_t tail = static_cast<size_t>(std::ceil(Tail(s) * out.sampleRate));
    size_t frames = std::max(out.Frames(), send.Frames()) + tail;
    out.samples.resize(frames * channels, 0.0f);

    // The delay line holds what comes out of the echo, so each pass through
    // it is one more repeat.
    std::vector<double> line(frames * channels, 0.0);
    for (size_t f = delay; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // Stereo: a repeat comes back on the other side.
            int from = channels == 2 ? 1 - c : c;
            size_t src = (f - delay) * channels + from;
            double input = (f - delay) < send.Frames() ? send.samples[src] : 0.0;
            double value = s.mix * input + s.feedback * line[src];
            line[f * channels + c] = value;
            out.samples[f * channels + c] += static_cast<float>(value);
        }
    }
}

}  // namespace blockfall::tools
