/*
 * Turns one script line at a time into fields of an Instrument, matching the first word and
 * range-checking the numbers after it. ReadKey is the entry point: it picks the branch, which
 * pulls its arguments through Ranged, Frequency, ReadEase or ReadFilter. Bad input goes to the
 * reader's Fail, which does not return, so a line is either stored, refused with an error, or
 * reported as not an instrument key. Nothing is remembered here between lines: a repeated key
 * overwrites the values it names, while filters pile up.
 */
#include "InstrumentReader.h"

#include "Pitch.h"
#include "ScriptReader.h"

#include <cctype>
#include <cmath>
#include <sstream>

namespace blockfall::tools {

namespace {

constexpr double MAX_SECONDS = 60.0;
// A floor above zero keeps the ratio of two pitches positive and finite, which the logarithm for a
// glide relies on.
constexpr double MIN_HZ = 1.0;
constexpr double MAX_HZ = 20000.0;

// Stream formatting drops trailing zeros, so limits read as "60" or "0.02" in messages.
std::string Show(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

Instrument::Ease ReadEase(const ScriptReader& reader, const Token& token) {
    if (token.text == "linear") {
        return Instrument::Ease::Linear;
    }
    if (token.text == "in") {
        return Instrument::Ease::In;
    }
    if (token.text == "out") {
        return Instrument::Ease::Out;
    }
    reader.Fail(token, "ease must be linear, in or out, got '" + token.text + "'");
}

// Reads a cutoff, an optional bare second cutoff and then key=value words in either order.
// "lowpass 2000 400 q=2" sweeps from 2000 to 400 Hz, while "lowpass 800 q=2" stays at 800.
void ReadFilter(const ScriptReader& reader, Instrument& instrument, Instrument::Filter::Kind kind) {
    Instrument::Filter filter;
    filter.kind = kind;
    const auto& tokens = reader.Tokens();
    filter.from = InstrumentReader::Frequency(reader, reader.Word(1, "cutoff"));
    // Without a second cutoff the filter must stand still, so the struct's default end value is
    // replaced here.
    filter.to = filter.from;
    size_t next = 2;
    // An '=' marks the word as an option, which leaves it for the loop below. A bare word is
    // accepted only in this position; a later one is an error.
    if (next < tokens.size() && tokens[next].text.find('=') == std::string::npos) {
        filter.to = InstrumentReader::Frequency(reader, tokens[next]);
        ++next;
    }
    for (; next < tokens.size(); ++next) {
        const Token& word = tokens[next];
        size_t eq = word.text.find('=');
        std::string key = eq == std::string::npos ? word.text : word.text.substr(0, eq);
        // The value becomes a token of its own, with its column moved past the '=', so a range
        // error points at the number: for "q=50" at column 10 it reports column 12.
        Token value{eq == std::string::npos ? "" : word.text.substr(eq + 1), word.column + static_cast<int>(eq) + 1};
        if (key == "q" && eq != std::string::npos) {
            filter.q = InstrumentReader::Ranged(reader, value, 0.1, 20.0);
        } else if (key == "over" && eq != std::string::npos) {
            filter.over = InstrumentReader::Ranged(reader, value, 0.0, MAX_SECONDS);
        } else {
            reader.Fail(word, "unexpected '" + word.text + "' (a filter takes FROM [TO] [q=Q] [over=SECONDS])");
        }
    }
    // Each filter line appends another entry, so an instrument can carry several, kept in script
    // order.
    instrument.filters.push_back(filter);
}

}  // namespace

// Both limits are inclusive. The error quotes the token as written, not the parsed number.
double InstrumentReader::Ranged(const ScriptReader& reader, const Token& token, double low, double high) {
    double value = reader.Number(token);
    if (value < low || value > high) {
        reader.Fail(token, "must be between " + Show(low) + " and " + Show(high) + ", got " + token.text);
    }
    return value;
}

// Note names are tried first, then plain numbers; both must lie within MIN_HZ to MAX_HZ.
double InstrumentReader::Frequency(const ScriptReader& reader, const Token& token) {
    if (auto hz = Pitch::FromNoteName(token.text)) {
        if (*hz < MIN_HZ || *hz > MAX_HZ) {
            reader.Fail(token, "note '" + token.text + "' is out of range");
        }
        return *hz;
    }
    // Checking the first character here gives words such as "loud", and signed numbers too, a
    // message that mentions both accepted forms. The cast is needed because isdigit is undefined
    // for negative char values.
    if (token.text.empty() || !(std::isdigit(static_cast<unsigned char>(token.text[0])) || token.text[0] == '.')) {
        reader.Fail(token, "expected a frequency in Hz or a note name like C4, got '" + token.text + "'");
    }
    return Ranged(reader, token, MIN_HZ, MAX_HZ);
}

// Needs a current line with at least one word, since the first token is read unchecked. False
// means the keyword is unknown and the instrument is untouched; a known keyword with bad arguments
// fails instead.
bool InstrumentReader::ReadKey(const ScriptReader& reader, Instrument& in, bool music) {
    const auto& tokens = reader.Tokens();
    const std::string& key = tokens[0].text;
    auto seconds = [&](size_t index, const std::string& what) {
        return Ranged(reader, reader.Word(index, what), 0.0, MAX_SECONDS);
    };
    if (key == "wave") {
        const Token& name = reader.Word(1, "wave name");
        reader.ExpectNoMoreThan(2);
        static const std::pair<const char*, Instrument::Wave> WAVES[] = {
            {"sine", Instrument::Wave::Sine}, {"triangle", Instrument::Wave::Triangle}, {"square", Instrument::Wave::Square},
            {"saw", Instrument::Wave::Saw},   {"noise", Instrument::Wave::Noise},       {"crunch", Instrument::Wave::Crunch}};
        for (const auto& [text, wave] : WAVES) {
            if (name.text == text) {
                in.wave = wave;
                return true;
            }
        }
        reader.Fail(name, "wave must be sine, triangle, square, saw, noise or crunch, got '" + name.text + "'");
    }
    if (key == "duty") {
        in.duty = Ranged(reader, reader.Word(1, "duty"), 0.02, 0.98);
        // A single value sets both ends, which also cancels a sweep from an earlier duty line.
        in.dutyEnd = tokens.size() > 2 ? Ranged(reader, tokens[2], 0.02, 0.98) : in.duty;
        reader.ExpectNoMoreThan(3);
        return true;
    }
    if (key == "pitch") {
        in.pitch = Frequency(reader, reader.Word(1, "pitch"));
        if (tokens.size() > 2) {
            double end = Frequency(reader, tokens[2]);
            // The end pitch is stored as a distance in semitones: 440 to 880 gives 12, 440 to 220
            // gives -12. It shares the field with the bend key, so the later line wins. With one
            // pitch, an earlier bend stays.
            in.bend = 12.0 * std::log2(end / in.pitch);
        }
        reader.ExpectNoMoreThan(3);
        return true;
    }
    if (key == "bend") {
        in.bend = Ranged(reader, reader.Word(1, "semitones"), -96.0, 96.0);
        reader.ExpectNoMoreThan(2);
        return true;
    }
    if (key == "glide") {
        in.glide = seconds(1, "seconds");
        // Leaving out the ease keeps the one already set, unlike the optional values of vibrato
        // and fm, which are reset.
        if (tokens.size() > 2) {
            in.glideEase = ReadEase(reader, tokens[2]);
        }
        reader.ExpectNoMoreThan(3);
        return true;
    }
    if (key == "envelope") {
        in.attack = seconds(1, "attack seconds");
        in.decay = seconds(2, "decay seconds");
        in.sustain = Ranged(reader, reader.Word(3, "sustain level"), 0.0, 1.0);
        in.release = seconds(4, "release seconds");
        reader.ExpectNoMoreThan(5);
        return true;
    }
    if (key == "attack" || key == "decay" || key == "release") {
        // The value is checked along with the word count before the field is chosen, so all three
        // keys share one path.
        double value = seconds(1, "seconds");
        reader.ExpectNoMoreThan(2);
        (key == "attack" ? in.attack : key == "decay" ? in.decay : in.release) = value;
        return true;
    }
    if (key == "sustain") {
        in.sustain = Ranged(reader, reader.Word(1, "level"), 0.0, 1.0);
        reader.ExpectNoMoreThan(2);
        return true;
    }
    if (key == "volume") {
        in.volume = Ranged(reader, reader.Word(1, "volume"), 0.0, 4.0);
        reader.ExpectNoMoreThan(2);
        return true;
    }
    if (key == "vibrato") {
        in.vibratoRate = Ranged(reader, reader.Word(1, "rate in Hz"), 0.0, 100.0);
        in.vibratoDepth = Ranged(reader, reader.Word(2, "depth in semitones"), 0.0, 24.0);
        in.vibratoDelay = tokens.size() > 3 ? seconds(3, "delay") : 0.0;
        reader.ExpectNoMoreThan(4);
        return true;
    }
    if (key == "tremolo") {
        in.tremoloRate = Ranged(reader, reader.Word(1, "rate in Hz"), 0.0, 100.0);
        in.tremoloDepth = Ranged(reader, reader.Word(2, "depth"), 0.0, 1.0);
        reader.ExpectNoMoreThan(3);
        return true;
    }
    if (key == "fm") {
        in.fmRatio = Ranged(reader, reader.Word(1, "ratio"), 0.0, 32.0);
        in.fmIndex = Ranged(reader, reader.Word(2, "index"), 0.0, 50.0);
        // "fm 2 5" holds the index at 5, while "fm 2 5 1 0.3" moves it from 5 to 1 in 0.3 seconds.
        in.fmIndexEnd = tokens.size() > 3 ? Ranged(reader, tokens[3], 0.0, 50.0) : in.fmIndex;
        in.fmTime = tokens.size() > 4 ? seconds(4, "seconds") : 0.0;
        reader.ExpectNoMoreThan(5);
        return true;
    }
    if (key == "lowpass") {
        ReadFilter(reader, in, Instrument::Filter::Kind::Lowpass);
        return true;
    }
    if (key == "highpass") {
        ReadFilter(reader, in, Instrument::Filter::Kind::Highpass);
        return true;
    }
    if (key == "bandpass") {
        ReadFilter(reader, in, Instrument::Filter::Kind::Bandpass);
        return true;
    }
    if (key == "drive") {
        in.drive = Ranged(reader, reader.Word(1, "amount"), 0.0, 20.0);
        reader.ExpectNoMoreThan(2);
        return true;
    }
    if (key == "pan" || key == "send" || key == "transpose" || key == "gate") {
        // In a sound voice these keys are refused outright rather than returned as false, so the
        // message can say where they belong.
        if (!music) {
            reader.Fail(tokens[0], "'" + key + "' belongs in a music instrument, not a sound voice");
        }
        const Token& value = reader.Word(1, "value");
        reader.ExpectNoMoreThan(2);
        if (key == "pan") {
            in.pan = Ranged(reader, value, -1.0, 1.0);
        } else if (key == "send") {
            in.send = Ranged(reader, value, 0.0, 1.0);
        } else if (key == "transpose") {
            in.transpose = Ranged(reader, value, -48.0, 48.0);
        } else {
            // The lower limit is above zero, so a note is held for at least a hundredth of its
            // steps.
            in.gate = Ranged(reader, value, 0.01, 1.0);
        }
        return true;
    }
    return false;
}

}  // namespace blockfall::tools
