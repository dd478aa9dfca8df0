#pragma once

#include "AudioBuffer.h"

namespace blockfall::tools {

// Loudness in LUFS-like units: the K-weighting of ITU-R BS.1770 (a high
// shelf and a low cut, so bass counts less and presence more), then mean
// power. Gating is left out: the scripts render short, dense clips.
class Loudness {
public:
    // Loudest window of `window` seconds (sliding in 10 ms hops); a clip
    // shorter than the window counts as padded with silence.
    static double MaxWindow(const AudioBuffer& buffer, double window);
    // Over the whole buffer.
    static double Integrated(const AudioBuffer& buffer);
    // Highest absolute sample value in dBFS (-inf for silence).
    static double PeakDb(const AudioBuffer& buffer);

    // Scales the buffer so `measured` becomes target, but never lets the
    // peak pass peakDb. Returns the gain in dB (0 for silence).
    static double Normalise(AudioBuffer& buffer, double measured, double target, double peakDb);
};

}  // namespace blockfall::tools
