#pragma once

#include <optional>
#include <string>

namespace blockfall::tools {

// Note names of the audio scripts: C4 is middle C, A4 is 440 Hz; a '#' or
// 'b' after the letter raises or lowers by a semitone ("F#3", "Bb2").
class Pitch {
public:
    // Hz of a note name, or nullopt when text is not one.
    static std::optional<double> FromNoteName(const std::string& text);
    static double Transpose(double hz, double semitones);
};

}  // namespace blockfall::tools
