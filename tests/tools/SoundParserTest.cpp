/*
 * Checks the sound script parser on text held in memory; nothing is rendered. One test feeds it
 * broken scripts and compares the full error message, position included. The other parses a single
 * script that uses most of the syntax and reads the values back from the result, including a
 * default and a value derived from two pitches.
 */
#include "SoundParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace blockfall::tools;

TEST(SoundParser, BadScriptsNameFileLineAndColumn) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Columns count from 1 and include the indent, so a voice key indented by two spaces is at
    // column 3. A missing value is reported where it would have started: in the envelope case the
    // last number ends at column 22, a space would follow, and the error says 24. A repeated
    // setting is an error that names the earlier line; the later value doesn't quietly win.
    const Case cases[] = {
        {"seed 3\n", "s.sound:1:1: a sound needs at least one 'voice' block"},
        {"voice\n  wave sine\n", "s.sound:1:1: 'voice' has no 'end' line"},
        {"end\n", "s.sound:1:1: 'end' without a 'voice' to close"},
        {"volume 1\n", "s.sound:1:1: unknown keyword 'volume' (seed, loudness, peak, echo, voice)"},
        {"seed 1\nseed 2\n", "s.sound:2:1: 'seed' is already set on line 1"},
        {"voice\n  wobble 3\nend\n", "s.sound:2:3: unknown voice key 'wobble'"},
        {"voice\n  wave hum\nend\n", "s.sound:2:8: wave must be sine, triangle, square, saw, noise or crunch, got 'hum'"},
        {"voice\n  volume 9\nend\n", "s.sound:2:10: must be between 0 and 4, got 9"},
        {"voice\n  pitch loud\nend\n", "s.sound:2:9: expected a frequency in Hz or a note name like C4, got 'loud'"},
        {"voice\n  envelope 0.1 0.1 0.5\nend\n", "s.sound:2:24: missing release seconds"},
        {"voice\n  pan 0.5\nend\n", "s.sound:2:3: 'pan' belongs in a music instrument, not a sound voice"},
        {"voice\n  lowpass 800 400 res=2\nend\n",
         "s.sound:2:19: unexpected 'res=2' (a filter takes FROM [TO] [q=Q] [over=SECONDS])"},
        {"voice\n  notes C4 . H4\nend\n", "s.sound:2:14: expected a frequency in Hz or a note name like C4, got 'H4'"},
        {"voice\nvoice\n", "s.sound:2:1: a voice starts before the one on line 1 has its 'end'"},
        {"echo 0.1 1.5\nvoice\nend\n", "s.sound:1:10: must be between 0 and 0.95, got 1.5"},
    };
    for (const Case& c : cases) {
        // The name given here is what the messages start with, so it must match the prefix in the
        // table.
        SoundParseResult result = SoundParser::Parse("s.sound", c.text);
        ASSERT_TRUE(result.error.has_value()) << c.text;
        EXPECT_EQ(result.error->Describe(), c.error) << c.text;
    }
}

// '#' starts a comment at the beginning of a line or after a space, but not inside a word: C#5
// must still come through as a note.
TEST(SoundParser, ReadsVoicesNotesFiltersAndComments) {
    SoundParseResult result = SoundParser::Parse("s.sound",
                                                 "# a test\n"
                                                 "seed 9\n"
                                                 "loudness -18   # quieter\n"
                                                 "echo 0.1 0.3\n"
                                                 "voice\n"
                                                 "  wave square\n"
                                                 "  duty 0.25 0.5\n"
                                                 "  notes A4 . C#5\n"
                                                 "  step 0.05\n"
                                                 "  pitch A4 A5\n"
                                                 "  lowpass 4000 500 q=2 over=0.2\n"
                                                 "end\n");
    ASSERT_FALSE(result.error) << result.error->Describe();
    const SoundScript& s = result.script;
    EXPECT_EQ(s.seed, 9u);
    EXPECT_DOUBLE_EQ(s.loudness, -18.0);
    EXPECT_DOUBLE_EQ(s.echo.mix, 0.4);  // default when left out
    // Must hold before the first voice is taken by reference below.
    ASSERT_EQ(s.voices.size(), 1u);
    const SoundVoice& v = s.voices[0];
    EXPECT_EQ(v.instrument.wave, Instrument::Wave::Square);
    // The second number after 'duty' is the value at the end of the sweep.
    EXPECT_DOUBLE_EQ(v.instrument.dutyEnd, 0.5);
    ASSERT_EQ(v.notes.size(), 3u);
    EXPECT_NEAR(*v.notes[0], 440.0, 1e-9);
    // A '.' keeps its place as an empty entry, which is why three notes are counted above.
    EXPECT_FALSE(v.notes[1].has_value());
    // C#5 is four semitones above A4: 440 * 2^(4/12) = 554.365.
    EXPECT_NEAR(*v.notes[2], 554.365, 1e-3);
    // The bend is held in semitones, 12 * log2(880 / 440) = 12.
    EXPECT_NEAR(v.instrument.bend, 12.0, 1e-9);  // A4 -> A5 is an octave
    ASSERT_EQ(v.instrument.filters.size(), 1u);
    EXPECT_DOUBLE_EQ(v.instrument.filters[0].to, 500.0);
    EXPECT_DOUBLE_EQ(v.instrument.filters[0].q, 2.0);
    EXPECT_DOUBLE_EQ(v.instrument.filters[0].over, 0.2);
}
