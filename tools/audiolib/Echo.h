#pragma once

#include "AudioBuffer.h"

namespace blockfall::tools {

// A feedback delay. On a stereo buffer the repeats bounce between the
// channels (ping-pong), which widens mono chiptune voices.
class Echo {
public:
    struct Settings {
        double delay = 0.0;     // seconds between repeats; 0 turns the echo off
        double feedback = 0.0;  // level of each repeat relative to the one before
        double mix = 0.0;       // level of the first repeat relative to the input
    };

    // Seconds until the repeats have fallen below -60 dB.
    static double Tail(const Settings& settings);

    // Adds the repeats of send (same layout as out) into out, growing out
    // by Tail() so nothing is cut.
    static void Apply(const Settings& settings, const AudioBuffer& send, AudioBuffer& out);
};

}  // namespace blockfall::tools
