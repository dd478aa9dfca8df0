// Music scripts: data/music/NAME.music renders one seamless loop (stereo,
// 44.1 kHz). Lines are words separated by blanks; '#' starts a comment
// anywhere a word could start.
//
// Top level:
//   tempo BPM                   beats per minute (default 110)
//   steps N                     steps per beat, the grid of the patterns
//                               (default 4: a step is a sixteenth note)
//   seed N                      seed of the noise waves (default 1)
//   loudness LUFS               loudness of the whole loop (default -20)
//   peak DB                     ceiling for the loudest sample (default -1)
//   echo STEPS FEEDBACK [MIX]   a ping-pong echo STEPS steps long that the
//                               instruments' `send` feeds; MIX (default 0.5)
//                               is the level of the first repeat
//   instrument NAME ... end     a sound to play notes with: the instrument
//                               keys of SoundParser.cpp (wave, duty, pitch,
//                               bend, glide, envelope, volume, vibrato,
//                               tremolo, fm, filters, drive) and
//       pan P                   -1 left .. 1 right (default 0)
//       send S                  share sent to the echo, 0..1 (default 0)
//       transpose SEMITONES     added to every note it plays
//       gate G                  share of a note's steps it is held, 0.01..1
//                               (default 1; lower is more staccato)
//   pattern NAME ... end        lines of "INSTRUMENT STEP STEP ...", one
//                               step per word, all lines equally long:
//       C4 F#3 Bb2              starts that note
//       x  X                    a hit at the instrument's own pitch, soft
//                               and accented (drums)
//       -                       holds the note before it for one more step
//       .                       silence
//       |                       ignored; for bar lines
//                               An instrument may have several lines
//                               (chords). The pattern is as long as its lines.
//   song NAME NAME ...          the patterns in playing order; more song
//                               lines continue the order. A+B plays equally
//                               long patterns together (a tune over a beat).
//                               The song loops:
//                               releases and echoes that ring past the end
//                               are folded onto its start.

#include "MusicParser.h"

#include "InstrumentReader.h"
#include "Pitch.h"
#include "ScriptReader.h"

#include <map>

namespace blockfall::tools {

namespace {

constexpr double SOFT_HIT = 0.6;

struct PatternNote {
    size_t instrument = 0;
    int startStep = 0;
    int lengthSteps = 1;
    double hz = 0.0;  // 0: the instrument's own pitch
    double velocity = 1.0;
};

struct Pattern {
    int steps = 0;
    int line = 0;
    std::vector<PatternNote> notes;
};

class Parser {
public:
    Parser(const std::string& fileName, std::string_view text) : reader(fileName, text) { reader.SetTrailingComments(true); }

    MusicScript Parse() {
        while (reader.NextLine()) {
            const Token& keyword = reader.Tokens()[0];
            const std::string& key = keyword.text;
            if (key == "instrument") {
                ParseInstrument();
            } else if (key == "pattern") {
                ParsePattern();
            } else if (key == "song") {
                ParseSong();
            } else if (key == "end") {
                reader.Fail(keyword, "'end' without an 'instrument' or 'pattern' to close");
            } else {
                ParseSetting(keyword);
            }
        }
        if (script.totalSteps == 0) {
            throw ScriptError(reader.FileName(), 1, 1, "a song needs a 'song' line naming at least one pattern");
        }
        if (script.echoSteps > 0.0) {
            script.echo.delay = script.echoSteps * script.StepSeconds();
        }
        return script;
    }

private:
    void ParseSetting(const Token& keyword) {
        const std::string& key = keyword.text;
        if (key != "tempo" && key != "steps" && key != "seed" && key != "loudness" && key != "peak" && key != "echo") {
            reader.Fail(keyword,
                        "unknown keyword '" + key + "' (tempo, steps, seed, loudness, peak, echo, instrument, pattern, song)");
        }
        auto [it, inserted] = seen.emplace(key, reader.LineNumber());
        if (!inserted) {
            reader.Fail(keyword, "'" + key + "' is already set on line " + std::to_string(it->second));
        }
        if (!songLine.empty() && (key == "tempo" || key == "steps")) {
            reader.Fail(keyword, "'" + key + "' must come before the 'song' line");
        }
        if (key == "tempo") {
            script.tempo = InstrumentReader::Ranged(reader, reader.Word(1, "beats per minute"), 20.0, 400.0);
            reader.ExpectNoMoreThan(2);
        } else if (key == "steps") {
            script.stepsPerBeat = reader.Integer(reader.Word(1, "steps per beat"));
            if (script.stepsPerBeat < 1 || script.stepsPerBeat > 16) {
                reader.Fail(reader.Tokens()[1], "steps must be 1..16");
            }
            reader.ExpectNoMoreThan(2);
        } else if (key == "seed") {
            int seed = reader.Integer(reader.Word(1, "seed"));
            if (seed < 0) {
                reader.Fail(reader.Tokens()[1], "seed must not be negative");
            }
            script.seed = static_cast<uint64_t>(seed);
            reader.ExpectNoMoreThan(2);
        } else if (key == "loudness") {
            script.loudness = InstrumentReader::Ranged(reader, reader.Word(1, "LUFS"), -60.0, 0.0);
            reader.ExpectNoMoreThan(2);
        } else if (key == "peak") {
            script.peak = InstrumentReader::Ranged(reader, reader.Word(1, "dB"), -40.0, 0.0);
            reader.ExpectNoMoreThan(2);
        } else {
            script.echoSteps = InstrumentReader::Ranged(reader, reader.Word(1, "delay in steps"), 0.25, 64.0);
            script.echo.feedback = InstrumentReader::Ranged(reader, reader.Word(2, "feedback"), 0.0, 0.95);
            script.echo.mix = reader.Tokens().size() > 3 ? InstrumentReader::Ranged(reader, reader.Tokens()[3], 0.0, 1.0) : 0.5;
            reader.ExpectNoMoreThan(4);
        }
    }

    std::string NewName(const Token& token, const std::map<std::string, size_t>& names, const std::string& kind) {
        if (names.contains(token.text)) {
            reader.Fail(token, kind + " '" + token.text + "' is already defined");
        }
        return token.text;
    }

    void ParseInstrument() {
        const Token& nameToken = reader.Word(1, "instrument name");
        reader.ExpectNoMoreThan(2);
        std::string name = NewName(nameToken, instrumentIndex, "instrument");
        int startLine = reader.LineNumber();
        int column = reader.Tokens()[0].column;
        Instrument instrument;
        while (true) {
            if (!reader.NextLine()) {
                throw ScriptError(reader.FileName(), startLine, column, "instrument '" + name + "' has no 'end' line");
            }
            const Token& keyword = reader.Tokens()[0];
            if (keyword.text == "end") {
                reader.ExpectNoMoreThan(1);
                break;
            }
            if (!InstrumentReader::ReadKey(reader, instrument, true)) {
                reader.Fail(keyword, "unknown instrument key '" + keyword.text + "'");
            }
        }
        instrumentIndex[name] = script.instruments.size();
        script.instrumentNames.push_back(name);
        script.instruments.push_back(instrument);
    }

    void ParsePattern() {
        const Token& nameToken = reader.Word(1, "pattern name");
        reader.ExpectNoMoreThan(2);
        std::string name = NewName(nameToken, patternIndex, "pattern");
        Pattern pattern;
        pattern.line = reader.LineNumber();
        int column = reader.Tokens()[0].column;
        int firstLine = 0;
        while (true) {
            if (!reader.NextLine()) {
                throw ScriptError(reader.FileName(), pattern.line, column, "pattern '" + name + "' has no 'end' line");
            }
            const auto& tokens = reader.Tokens();
            if (tokens[0].text == "end") {
                reader.ExpectNoMoreThan(1);
                break;
            }
            auto found = instrumentIndex.find(tokens[0].text);
            if (found == instrumentIndex.end()) {
                reader.Fail(tokens[0], "no instrument '" + tokens[0].text + "' defined above");
            }
            int steps = ParsePatternLine(found->second, pattern);
            if (firstLine == 0) {
                pattern.steps = steps;
                firstLine = reader.LineNumber();
            } else if (steps != pattern.steps) {
                reader.Fail(tokens[0], "line has " + std::to_string(steps) + " steps, line " + std::to_string(firstLine) +
                                           " has " + std::to_string(pattern.steps));
            }
        }
        if (pattern.steps == 0) {
            throw ScriptError(reader.FileName(), pattern.line, column, "pattern '" + name + "' has no steps");
        }
        patternIndex[name] = patterns.size();
        patterns.push_back(pattern);
    }

    // Returns the number of steps on the line.
    int ParsePatternLine(size_t instrument, Pattern& pattern) {
        const auto& tokens = reader.Tokens();
        int step = 0;
        long open = -1;  // index in pattern.notes of the note a '-' would hold
        for (size_t i = 1; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            if (token.text == "|") {
                continue;
            }
            if (token.text == "-") {
                if (open < 0) {
                    reader.Fail(token, "'-' holds a note, but no note comes before it on this line");
                }
                ++pattern.notes[static_cast<size_t>(open)].lengthSteps;
            } else if (token.text == ".") {
                open = -1;
            } else if (token.text == "x" || token.text == "X") {
                open = static_cast<long>(pattern.notes.size());
                pattern.notes.push_back(PatternNote{instrument, step, 1, 0.0, token.text == "X" ? 1.0 : SOFT_HIT});
            } else if (auto hz = Pitch::FromNoteName(token.text)) {
                open = static_cast<long>(pattern.notes.size());
                pattern.notes.push_back(PatternNote{instrument, step, 1, *hz, 1.0});
            } else {
                reader.Fail(token, "expected a note (C4), x, X, '-' or '.', got '" + token.text + "'");
            }
            ++step;
        }
        return step;
    }

    void ParseSong() {
        reader.Word(1, "pattern names");
        if (songLine.empty()) {
            songLine = std::to_string(reader.LineNumber());
        }
        for (size_t i = 1; i < reader.Tokens().size(); ++i) {
            const Token& token = reader.Tokens()[i];
            // "a+b" plays the patterns together (a tune over a drum loop).
            int length = -1;
            size_t start = 0;
            while (start <= token.text.size()) {
                size_t plus = token.text.find('+', start);
                if (plus == std::string::npos) {
                    plus = token.text.size();
                }
                Token part{token.text.substr(start, plus - start), token.column + static_cast<int>(start)};
                auto found = patternIndex.find(part.text);
                if (found == patternIndex.end()) {
                    reader.Fail(part, part.text.empty() ? "empty pattern name" : "no pattern '" + part.text + "' defined above");
                }
                const Pattern& pattern = patterns[found->second];
                if (length >= 0 && pattern.steps != length) {
                    reader.Fail(part, "pattern '" + part.text + "' has " + std::to_string(pattern.steps) +
                                          " steps; patterns joined with '+' must be equally long (" + std::to_string(length) +
                                          ")");
                }
                length = pattern.steps;
                for (const PatternNote& note : pattern.notes) {
                    double hz = note.hz > 0.0 ? note.hz : script.instruments[note.instrument].pitch;
                    script.notes.push_back(
                        MusicNote{note.instrument, script.totalSteps + note.startStep, note.lengthSteps, hz, note.velocity});
                }
                start = plus + 1;
            }
            script.totalSteps += length;
        }
    }

    ScriptReader reader;
    MusicScript script;
    std::map<std::string, size_t> instrumentIndex;
    std::map<std::string, size_t> patternIndex;
    std::vector<Pattern> patterns;
    std::map<std::string, int> seen;
    std::string songLine;
};

}  // namespace

MusicParseResult MusicParser::Parse(const std::string& fileName, std::string_view text) {
    MusicParseResult result;
    try {
        Parser parser(fileName, text);
        result.script = parser.Parse();
    } catch (const ScriptError& error) {
        result.error = error;
    }
    return result;
}

}  // namespace blockfall::tools
