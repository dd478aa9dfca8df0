/*
 * Holds sound in memory as one flat vector of samples, from which the length in whole frames and
 * in seconds is derived.
 */
#pragma once

#include <cstddef>
#include <vector>

namespace blockfall::tools {

// Interleaved float samples, nominally in -1..1.
struct AudioBuffer {
    int channels = 1;
    int sampleRate = 44100;
    std::vector<float> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double Seconds() const { return static_cast<double>(Frames()) / sampleRate; }
};

}  // namespace blockfall::tools
