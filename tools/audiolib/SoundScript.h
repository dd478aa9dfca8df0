#pragma once

#include "Echo.h"
#include "Instrument.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace blockfall::tools {

// One layer of a sound effect.
struct SoundVoice {
    Instrument instrument;
    double at = 0.0;      // seconds from the start of the sound
    double length = 0.1;  // seconds each note is held
    // Played one after another `step` seconds apart; nullopt is a rest.
    // Empty: the instrument's pitch once.
    std::vector<std::optional<double>> notes;
    double step = 0.0;  // 0: the same as length
    int line = 0;
};

// A parsed sound script (format at the top of SoundParser.cpp).
struct SoundScript {
    uint64_t seed = 1;
    double loudness = -16.0;  // LUFS of the loudest 200 ms
    double peak = -1.0;       // dBFS
    Echo::Settings echo;
    std::vector<SoundVoice> voices;
};

}  // namespace blockfall::tools
