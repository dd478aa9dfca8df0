#pragma once

#include "Instrument.h"

#include <string>

namespace blockfall::tools {

class ScriptReader;
struct Token;

// Reads the instrument keys shared by sound `voice` blocks and music
// `instrument` blocks (listed at the top of SoundParser.cpp and
// MusicParser.cpp) from the reader's current line.
class InstrumentReader {
public:
    // music: accept the keys that only make sense in a song (pan, send,
    // transpose, gate). False when the line's keyword is not an instrument key.
    static bool ReadKey(const ScriptReader& reader, Instrument& instrument, bool music);

    // A number on the current line, checked to lie in [low, high].
    static double Ranged(const ScriptReader& reader, const Token& token, double low, double high);
    // A frequency in Hz or a note name ("C4", "F#5").
    static double Frequency(const ScriptReader& reader, const Token& token);
};

}  // namespace blockfall::tools
