#pragma once

#include <vector>

namespace blockfall::tools {

// How one note sounds: the keys shared by a sound script's `voice` blocks and
// a music script's `instrument` blocks. Times are seconds, levels 0..1,
// frequencies Hz. Defaults give a soft sine blip.
struct Instrument {
    enum class Wave { Sine, Triangle, Square, Saw, Noise, Crunch };
    enum class Ease { Linear, In, Out };

    struct Filter {
        enum class Kind { Lowpass, Highpass, Bandpass };
        Kind kind = Kind::Lowpass;
        double from = 1000.0;  // cutoff at the note's start
        double to = 1000.0;    // cutoff after `over`
        double q = 0.707;
        double over = 0.0;  // seconds; 0: the note's whole sounding time
    };

    Wave wave = Wave::Sine;
    double duty = 0.5;     // square: share of the cycle spent high
    double dutyEnd = 0.5;  // swept linearly over the gate

    double pitch = 440.0;  // a note played by a pattern replaces it
    // End of the pitch glide in semitones from the start, reached after
    // `glide` seconds (0: over the gate), shaped by glideEase.
    double bend = 0.0;
    double glide = 0.0;
    Ease glideEase = Ease::Linear;

    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.08;
    double volume = 0.5;

    double vibratoRate = 0.0;   // Hz
    double vibratoDepth = 0.0;  // semitones either way
    double vibratoDelay = 0.0;  // seconds before it starts, faded in over as long again
    double tremoloRate = 0.0;   // Hz
    double tremoloDepth = 0.0;  // share of the level it dips by

    // Two-operator FM: a sine at fmRatio x pitch bends the phase by an
    // index that moves from fmIndex to fmIndexEnd over fmTime (0: the gate).
    double fmRatio = 0.0;
    double fmIndex = 0.0;
    double fmIndexEnd = 0.0;
    double fmTime = 0.0;

    std::vector<Filter> filters;
    double drive = 0.0;  // soft saturation; 0 leaves the wave clean

    // Used by music only.
    double pan = 0.0;        // -1 left .. 1 right
    double send = 0.0;       // share sent to the song's echo
    double transpose = 0.0;  // semitones added to pattern notes
    double gate = 1.0;       // share of a note's steps that it is held
};

}  // namespace blockfall::tools
