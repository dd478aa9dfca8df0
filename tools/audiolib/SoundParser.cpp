// Sound effect scripts: data/sounds/NAME.sound renders NAME.wav, one mono
// 16-bit 44.1 kHz clip. A line is a keyword and its words, separated by
// blanks; '#' starts a comment anywhere a word could start. Times are
// seconds, frequencies Hz or note names (C4 = middle C, A4 = 440 Hz, "F#5",
// "Bb3").
//
// Top level (each key once):
//   seed N                      seed of the noise waves (default 1); the same
//                               script and seed always give the same clip
//   loudness LUFS               target loudness of the loudest 200 ms
//                               (default -16), so all effects sit together
//   peak DB                     ceiling for the loudest sample (default -1);
//                               wins over loudness for very short clicks
//   echo DELAY FEEDBACK [MIX]   repeats DELAY s apart, each FEEDBACK (0..0.95)
//                               of the one before, the first MIX (default 0.4)
//                               of the dry sound
//   voice ... end               one layer; at least one, all mixed together
//
// Inside a voice:
//   at SECONDS                  start time (default 0)
//   length SECONDS              how long each note is held (default 0.1);
//                               its release follows
//   notes NOTE NOTE ...         plays the notes in turn instead of `pitch`
//                               once; '.' is a rest
//   step SECONDS                time between note starts (default: length)
//   and the instrument keys:
//   wave sine|triangle|square|saw|noise|crunch
//                               crunch: a new random level every cycle of
//                               the pitch (pitched, gritty noise)
//   duty FROM [TO]              square only: high share 0.02..0.98, swept
//                               over the length (default 0.5)
//   pitch FROM [TO]             start pitch (default 440) and optional end
//   bend SEMITONES              the end as an interval (kept for notes too)
//   glide SECONDS [linear|in|out]  time to reach the end (default: length)
//   envelope A D S R            attack, decay, sustain level 0..1, release
//                               (default 0.005 0.1 0.7 0.08); or the single
//                               keys attack, decay, sustain, release
//   volume V                    level 0..4 (default 0.5) before mixing
//   vibrato RATE DEPTH [DELAY]  Hz, semitones, seconds before it fades in
//   tremolo RATE DEPTH          Hz, dip 0..1
//   fm RATIO INDEX [END [SECONDS]]  a sine modulator at RATIO x pitch; the
//                               index moves to END over SECONDS (bells, bongs)
//   lowpass|highpass|bandpass FROM [TO] [q=Q] [over=SECONDS]
//                               a filter whose cutoff sweeps from FROM to TO;
//                               several filters run in the order written
//   drive AMOUNT                soft saturation (0 clean .. 20 fuzz)
//
// Example:
//   loudness -16
//   voice
//     wave square
//     duty 0.25
//     notes E5 G5 C6
//     step 0.06
//     envelope 0.002 0.08 0.3 0.1
//   end

#include "SoundParser.h"

#include "InstrumentReader.h"
#include "Pitch.h"
#include "ScriptReader.h"

#include <map>

namespace blockfall::tools {

namespace {

class Parser {
public:
    Parser(const std::string& fileName, std::string_view text) : reader(fileName, text) { reader.SetTrailingComments(true); }

    SoundScript Parse() {
        SoundScript script;
        while (reader.NextLine()) {
            const Token& keyword = reader.Tokens()[0];
            const std::string& key = keyword.text;
            if (key == "voice") {
                reader.ExpectNoMoreThan(1);
                script.voices.push_back(ParseVoice());
                continue;
            }
            if (key == "end") {
                reader.Fail(keyword, "'end' without a 'voice' to close");
            }
            Once(keyword);
            if (key == "seed") {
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
            } else if (key == "echo") {
                script.echo.delay = InstrumentReader::Ranged(reader, reader.Word(1, "delay seconds"), 0.001, 4.0);
                script.echo.feedback = InstrumentReader::Ranged(reader, reader.Word(2, "feedback"), 0.0, 0.95);
                script.echo.mix =
                    reader.Tokens().size() > 3 ? InstrumentReader::Ranged(reader, reader.Tokens()[3], 0.0, 1.0) : 0.4;
                reader.ExpectNoMoreThan(4);
            } else {
                reader.Fail(keyword, "unknown keyword '" + key + "' (seed, loudness, peak, echo, voice)");
            }
        }
        if (script.voices.empty()) {
            throw ScriptError(reader.FileName(), 1, 1, "a sound needs at least one 'voice' block");
        }
        return script;
    }

private:
    void Once(const Token& keyword) {
        auto [it, inserted] = seen.emplace(keyword.text, reader.LineNumber());
        if (!inserted) {
            reader.Fail(keyword, "'" + keyword.text + "' is already set on line " + std::to_string(it->second));
        }
    }

    SoundVoice ParseVoice() {
        SoundVoice voice;
        voice.line = reader.LineNumber();
        int column = reader.Tokens()[0].column;
        while (true) {
            if (!reader.NextLine()) {
                throw ScriptError(reader.FileName(), voice.line, column, "'voice' has no 'end' line");
            }
            const Token& keyword = reader.Tokens()[0];
            const std::string& key = keyword.text;
            if (key == "end") {
                reader.ExpectNoMoreThan(1);
                return voice;
            }
            if (key == "voice") {
                reader.Fail(keyword, "a voice starts before the one on line " + std::to_string(voice.line) + " has its 'end'");
            }
            if (key == "at") {
                voice.at = InstrumentReader::Ranged(reader, reader.Word(1, "seconds"), 0.0, 60.0);
                reader.ExpectNoMoreThan(2);
            } else if (key == "length") {
                voice.length = InstrumentReader::Ranged(reader, reader.Word(1, "seconds"), 0.0, 60.0);
                reader.ExpectNoMoreThan(2);
            } else if (key == "step") {
                voice.step = InstrumentReader::Ranged(reader, reader.Word(1, "seconds"), 0.001, 60.0);
                reader.ExpectNoMoreThan(2);
            } else if (key == "notes") {
                reader.Word(1, "notes");
                voice.notes.clear();
                for (size_t i = 1; i < reader.Tokens().size(); ++i) {
                    const Token& note = reader.Tokens()[i];
                    if (note.text == ".") {
                        voice.notes.push_back(std::nullopt);
                    } else {
                        voice.notes.push_back(InstrumentReader::Frequency(reader, note));
                    }
                }
            } else if (!InstrumentReader::ReadKey(reader, voice.instrument, false)) {
                reader.Fail(keyword, "unknown voice key '" + key + "'");
            }
        }
    }

    ScriptReader reader;
    std::map<std::string, int> seen;
};

}  // namespace

SoundParseResult SoundParser::Parse(const std::string& fileName, std::string_view text) {
    SoundParseResult result;
    try {
        Parser parser(fileName, text);
        result.script = parser.Parse();
    } catch (const ScriptError& error) {
        result.error = error;
    }
    return result;
}

}  // namespace blockfall::tools
