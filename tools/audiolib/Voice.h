#pragma once

#include "Instrument.h"

#include <cstdint>
#include <vector>

namespace blockfall::tools {

// Renders one note of an instrument: oscillator, pitch glide, vibrato, FM,
// filters, drive and the ADSR envelope, into mono samples that start at the
// note-on and run until the release has died away.
class Voice {
public:
    // gate: seconds the note is held before its release starts.
    // velocity scales the level; seed drives the noise waves.
    static std::vector<float> Render(const Instrument& instrument, double hz, double gate, double velocity, uint64_t seed,
                                     int sampleRate);

    // Envelope level at time t (seconds since note-on) for a note held gate seconds.
    static double Envelope(const Instrument& instrument, double t, double gate);
};

}  // namespace blockfall::tools
