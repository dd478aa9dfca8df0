/*
 * Turns note names into equal-tempered frequencies by way of a semitone number in which A4 is 69,
 * and shifts frequencies by semitone intervals.
 */
#include "Pitch.h"

#include <cctype>
#include <cmath>

namespace blockfall::tools {

std::optional<double> Pitch::FromNoteName(const std::string& text) {
    static constexpr int SEMITONES[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (text.size() < 2 || text.size() > 4) {
        return std::nullopt;
    }
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') {
        return std::nullopt;
    }
    int semitone = SEMITONES[letter - 'A'];
    size_t i = 1;
    if (text[i] == '#') {
        ++semitone;
        ++i;
    } else if (text[i] == 'b') {
        --semitone;
        ++i;
    }
    // An accidental may have used up the text, as in "F#", which has no octave.
    if (i >= text.size()) {
        return std::nullopt;
    }
    bool negative = false;
    if (text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) {
        return std::nullopt;
    }
    int octave = (text[i] - '0') * (negative ? -1 : 1);
    // Bb3 gives (3 + 1) * 12 + 10 = 58, so 440 * 2^(-11/12), about 233.1 Hz. Cb4 gives 59, the
    // same as B3, so a semitone of -1 needs no wrapping.
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

double Pitch::Transpose(double hz, double semitones) { return hz * std::pow(2.0, semitones / 12.0); }

}  // namespace blockfall::tools
