/*
 * Checks the music script parser on text held in memory and on the level tracks in the data
 * folder. Broken scripts must give an exact error message with its position, and a good script
 * must turn into a flat list of notes placed on a step grid. The tests share a small set of
 * instruments, which is put in front of pattern and song text.
 */
#include "MusicParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace blockfall::tools;

namespace {
const std::string KIT =
    "instrument lead\n  wave square\nend\n"
    "instrument drum\n  wave noise\n  pitch 200\nend\n";
}

TEST(MusicParser, BadScriptsNameFileLineAndColumn) {
    struct Case {
        std::string text;
        const char* error;
    };
    // Lines and columns count from 1. A block without its 'end' is reported at the line that
    // opened it, while a bad word is reported where it starts: in "song p+q" the q is at column 8.
    const Case cases[] = {
        {KIT, "m.music:1:1: a song needs a 'song' line naming at least one pattern"},
        {"instrument lead\n  wave sine\n", "m.music:1:1: instrument 'lead' has no 'end' line"},
        {"instrument a\n  pan 2\nend\n", "m.music:2:7: must be between -1 and 1, got 2"},
        {"instrument a\nend\ninstrument a\nend\n", "m.music:3:12: instrument 'a' is already defined"},
        {KIT + "pattern p\n  bass C3 -\nend\n", "m.music:9:3: no instrument 'bass' defined above"},
        {KIT + "pattern p\n  lead C4 - . .\n  drum x .\nend\n", "m.music:10:3: line has 2 steps, line 9 has 4"},
        {KIT + "pattern p\n  lead - C4\nend\n", "m.music:9:8: '-' holds a note, but no note comes before it on this line"},
        {KIT + "pattern p\n  lead C4 Z9\nend\n", "m.music:9:11: expected a note (C4), x, X, '-' or '.', got 'Z9'"},
        {KIT + "pattern p\n  lead C4\n", "m.music:8:1: pattern 'p' has no 'end' line"},
        {KIT + "pattern p\n  lead C4\nend\nsong p q\n", "m.music:11:8: no pattern 'q' defined above"},
        {KIT + "pattern p\n  lead C4\nend\npattern q\n  drum x x\nend\nsong p+q\n",
         "m.music:14:8: pattern 'q' has 2 steps; patterns joined with '+' must be equally long (1)"},
        {KIT + "pattern p\n  lead C4\nend\nsong p\ntempo 90\n", "m.music:12:1: 'tempo' must come before the 'song' line"},
        {"tempo 10\n", "m.music:1:7: must be between 20 and 400, got 10"},
        {"steps 0\n", "m.music:1:7: steps must be 1..16"},
        {"groove 1\n",
         "m.music:1:1: unknown keyword 'groove' (tempo, steps, seed, loudness, peak, echo, instrument, pattern, song)"},
    };
    for (const Case& c : cases) {
        MusicParseResult result = MusicParser::Parse("m.music", c.text);
        // Stops the test before the next line reads an error that isn't there.
        ASSERT_TRUE(result.error.has_value()) << c.text;
        EXPECT_EQ(result.error->Describe(), c.error) << c.text;
    }
}

// Each pattern has 8 steps, since '|' takes up no step. tune+beat plays both at once over steps 0
// to 7, and the second song line adds beat again from step 8, which makes 16 in total.
TEST(MusicParser, LaysOutTiesHitsAndJoinedPatterns) {
    MusicParseResult result = MusicParser::Parse("m.music", "tempo 120\nsteps 4\necho 2 0.3\n" + KIT +
                                                                "pattern tune\n"
                                                                "  lead C4 - - . | E4 . . .\n"
                                                                "end\n"
                                                                "pattern beat\n"
                                                                "  drum X . x . | . . . .\n"
                                                                "end\n"
                                                                "song tune+beat\n"
                                                                "song beat\n");
    // The message is evaluated only when the check fails, so the error is read only when there is
    // one.
    ASSERT_FALSE(result.error) << result.error->Describe();
    const MusicScript& m = result.script;
    EXPECT_EQ(m.totalSteps, 16);
    // At 120 beats a minute a beat lasts 0.5 s; split into 4 steps, that is 0.125 s each.
    EXPECT_DOUBLE_EQ(m.StepSeconds(), 0.125);
    EXPECT_DOUBLE_EQ(m.echo.delay, 0.25);  // two steps
    struct Expected {
        size_t instrument;
        int start;
        int length;
        double hz;
        double velocity;
    };
    // Compared by index, so the order counts: tune's notes come before beat's although both start
    // at step 0. C4 followed by two '-' lasts 3 steps. X hits at 1.0 and x at 0.6, so the second
    // beat gives hits at 8 and 10.
    const Expected expected[] = {
        {0, 0, 3, 261.6256, 1.0}, {0, 4, 1, 329.6276, 1.0}, {1, 0, 1, 200.0, 1.0},
        {1, 2, 1, 200.0, 0.6},    {1, 8, 1, 200.0, 1.0},    {1, 10, 1, 200.0, 0.6},
    };
    ASSERT_EQ(m.notes.size(), std::size(expected));
    for (size_t i = 0; i < m.notes.size(); ++i) {
        EXPECT_EQ(m.notes[i].instrument, expected[i].instrument) << i;
        EXPECT_EQ(m.notes[i].startStep, expected[i].start) << i;
        EXPECT_EQ(m.notes[i].lengthSteps, expected[i].length) << i;
        EXPECT_NEAR(m.notes[i].hz, expected[i].hz, 1e-3) << i;
        EXPECT_DOUBLE_EQ(m.notes[i].velocity, expected[i].velocity) << i;
    }
}

// Each backdrop range has its own track, long enough not to wear thin while
// a level is worked out: at least 90 s before it repeats.
TEST(MusicParser, LevelTracksRunAtLeast90SecondsBeforeRepeating) {
    for (int range = 1; range <= 5; ++range) {
        std::string path = std::string(BLOCKFALL_DATA_DIR) + "/music/music_levels_" + std::to_string(range) + ".music";
        SCOPED_TRACE(path);
        std::ifstream in(path);
        ASSERT_TRUE(in) << "missing";
        std::stringstream text;
        text << in.rdbuf();
        MusicParseResult result = MusicParser::Parse(path, text.str());
        ASSERT_FALSE(result.error) << result.error->Describe();
        // Steps times seconds per step is the length of one pass; at 0.125 s a step, 90 s takes
        // 720 steps.
        EXPECT_GE(result.script.totalSteps * result.script.StepSeconds(), 90.0);
    }
}
