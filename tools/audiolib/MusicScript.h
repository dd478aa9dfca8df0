#pragma once

#include "Echo.h"
#include "Instrument.h"

#include <cstdint>
#include <string>
#include <vector>

namespace blockfall::tools {

// One note of a song, after the song order has been laid out.
struct MusicNote {
    size_t instrument = 0;  // index into MusicScript::instruments
    int startStep = 0;
    int lengthSteps = 1;
    double hz = 440.0;  // before the instrument's transpose
    double velocity = 1.0;
};

// A parsed music script (format at the top of MusicParser.cpp).
struct MusicScript {
    double tempo = 110.0;  // beats per minute
    int stepsPerBeat = 4;
    uint64_t seed = 1;
    double loudness = -20.0;  // LUFS over the whole loop
    double peak = -1.0;       // dBFS
    double echoSteps = 0.0;   // echo delay in steps; the feedback and mix are in echo
    Echo::Settings echo;
    std::vector<std::string> instrumentNames;
    std::vector<Instrument> instruments;
    std::vector<MusicNote> notes;
    int totalSteps = 0;  // length of one loop

    double StepSeconds() const { return 60.0 / (tempo * stepsPerBeat); }
};

}  // namespace blockfall::tools
