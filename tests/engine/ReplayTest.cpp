// The lines a run adds to a replay: the rules, the engine build, the clocks of the load (back
// bit for bit), the focus, and the hero's position after each frame; each
// in its place, and a bad one names its line.
#include <gtest/gtest.h>

#include "engine/input/Replay.h"

namespace {
const std::string HEAD = "blockfall-replay 1\nscene 5\nseed 1\nscene-hash 00ff\n";
// FRAME has no line break of its own, so a test can lengthen the same line, as with " at=1,y", or
// end it with a break to begin the next one.
const std::string FRAME = "0.016666668 h=1 v=0 m=0,0 p=0,0";
}  // namespace

TEST(Replay, ReadsTheRunLinesAndRefusesThemOutOfPlace) {
    // 1300.0000000000002 is the double next above 1300, so decimal text with fewer than 17
    // significant digits would bring it back as 1300. The last value, the remainder, is slightly
    // below zero and must be accepted, while the table below has a remainder of 5 refused.
    engine::Replay::Clock clock{1234.5678901234567, 1300.0000000000002, 1234.56, -0.0000009};
    // Rules, engine and clock stand between the header and the first frame. One frame is plain
    // text without a position and the other comes from FrameLine, so both forms are read in one
    // run.
    const std::string run = HEAD + engine::Replay::RulesLine(3) + "engine box2d-2.4.1 x86_64-sse2,fp-contract=off\n" +
                            engine::Replay::ClockLine(clock) + FRAME + "\n" +
                            engine::Replay::FrameLine(1.0f / 60, {}, 12.3456f, -7.0f) + "end scene 5 loads 1\n";
    engine::Replay r;
    std::string error;
    ASSERT_TRUE(engine::Replay::Parse(run, "run", r, error)) << error;
    EXPECT_EQ(r.rules, 3);
    EXPECT_EQ(r.physicsVersion, "box2d-2.4.1");
    EXPECT_EQ(r.floatMode, "x86_64-sse2,fp-contract=off");
    ASSERT_TRUE(r.clock);
    EXPECT_EQ(*r.clock, clock) << "the clocks come back bit for bit";
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_FALSE(r.frames[0].hasPosition);
    EXPECT_TRUE(r.frames[1].hasPosition);
    // 12.3456 comes back as 12.346 because the position is written with three decimals. The
    // difference is far wider than EXPECT_FLOAT_EQ allows, so the rounded value has to be the
    // expected one.
    EXPECT_FLOAT_EQ(r.frames[1].x, 12.346f);
    EXPECT_FLOAT_EQ(r.frames[1].y, -7.0f);
    // Focus carries over from line to line: "unfocused" sets it for the start, and each "focus N"
    // line holds for the frames after it until the next such line.
    engine::Replay away;
    ASSERT_TRUE(engine::Replay::Parse(HEAD + "unfocused\n" + FRAME + "\nfocus 1\n" + FRAME + "\nfocus 0\n" + FRAME + "\n", "away",
                                      away, error))
        << error;
    EXPECT_TRUE(away.unfocused);
    ASSERT_EQ(away.frames.size(), 3u);
    EXPECT_FALSE(away.frames[0].focused) << "out of focus from the start";
    EXPECT_TRUE(away.frames[1].focused);
    EXPECT_FALSE(away.frames[2].focused);
    engine::Replay plain;
    ASSERT_TRUE(engine::Replay::Parse(HEAD + FRAME + "\n", "old", plain, error)) << error;
    // A file cannot give this value itself, since "rules -1" is refused below, so -1 can only mean
    // that the line is absent.
    EXPECT_EQ(plain.rules, -1) << "a replay without a rules line says so";
    EXPECT_EQ(plain.physicsVersion, "") << "nor an engine line";
    EXPECT_FALSE(plain.clock);

    // Each text holds one fault, and error is just the opening of the message it must give. A
    // fault in the line after HEAD is reported at 5:1, and one that needs a frame or a first copy
    // before it at 6:1.
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    } bad[] = {
        {"rules after a frame", HEAD + FRAME + "\nrules 1\n", "run:6:1: the rules line belongs before the first frame"},
        {"rules twice", HEAD + "rules 1\nrules 1\n", "run:6:1: the rules line"},
        {"rules not a number", HEAD + "rules one\n", "run:5:1: expected \"rules N\""},
        {"negative rules", HEAD + "rules -1\n", "run:5:1: expected \"rules N\""},
        {"engine after a frame", HEAD + FRAME + "\nengine box2d-2.4.1 x86_64-sse2\n", "run:6:1: the engine line belongs before"},
        {"engine twice", HEAD + "engine a b\nengine a b\n", "run:6:1: the engine line"},
        {"engine of one word", HEAD + "engine box2d-2.4.1\n", "run:5:1: expected \"engine PHYSICS FLOATMODE\""},
        {"engine of three words", HEAD + "engine a b c\n", "run:5:1: expected \"engine"},
        {"engine with a control character", HEAD + "engine a b\x1b[2J\n", "run:5:1: expected \"engine"},
        {"clock short", HEAD + "clock 1 2 3\n", "run:5:1: expected \"clock TIME UNSCALED FIXED REMAINDER\""},
        {"clock not finite", HEAD + "clock 1 2 inf 0\n", "run:5:1: expected \"clock"},
        {"clock remainder", HEAD + "clock 1 2 3 5\n", "run:5:1: expected \"clock"},
        {"position not a number", HEAD + FRAME + " at=1,y\n", "run:5:1: bad frame: expected \"at=X,Y\""},
        {"position without y", HEAD + FRAME + " at=1\n", "run:5:1: bad frame: expected \"at=X,Y\""},
        {"focus neither", HEAD + "focus 2\n", "run:5:1: expected \"focus 0\" or \"focus 1\""},
        {"unfocused after a frame", HEAD + FRAME + "\nunfocused\n", "run:6:1: \"unfocused\" belongs before the first frame"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        engine::Replay out;
        EXPECT_FALSE(engine::Replay::Parse(c.text, "run", out, error));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// Read a frame at a time, a run gives the frames Parse keeps, each with the
// window and focus of its place, and stops at its first bad line with the
// same message, after the frames before it.
TEST(Replay, AReaderGivesTheFramesOneAtATime) {
    const std::string run = HEAD + "rules 2\n" + FRAME + "\nwindow 640 480\n" + FRAME + " at=1.000,2.000\nfocus 0\n" + FRAME +
                            "\nend scene 5 loads 1\n";
    engine::Replay whole;
    std::string error;
    ASSERT_TRUE(engine::Replay::Parse(run, "run", whole, error)) << error;
    engine::ReplayReader reader(run, "run");
    engine::Replay::Frame f;
    size_t n = 0;
    for (; reader.Next(f); ++n) {
        // Stops the test before whole.frames is indexed past its end, should the reader give more
        // frames than Parse kept.
        ASSERT_LT(n, whole.frames.size());
        const engine::Replay::Frame& kept = whole.frames[n];
        EXPECT_EQ(f.deltaTime, kept.deltaTime);
        EXPECT_EQ(f.input, kept.input);
        EXPECT_EQ(f.windowWidth, kept.windowWidth);
        EXPECT_EQ(f.focused, kept.focused);
        EXPECT_EQ(f.hasPosition, kept.hasPosition);
    }
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(reader.FramesRead(), 3u);
    // Next returns false both at the end of the run and at a fault; the empty error is what tells
    // a finished run from a broken one.
    EXPECT_EQ(reader.Error(), "");
    EXPECT_EQ(reader.Header().rules, 2);
    // The ending is the last line of the text, so it is looked at only after the loop has read
    // past all frames. The outer parentheses keep the macro from splitting its arguments at the
    // comma in the braces.
    EXPECT_EQ(reader.Header().ending, (engine::Replay::Ending{5, 1}));
    EXPECT_EQ(whole.frames[1].windowWidth, 640);
    EXPECT_FALSE(whole.frames[2].focused);

    const std::string bad = HEAD + FRAME + "\n" + FRAME + "\n" + FRAME + " h=x\n" + FRAME + "\n";
    engine::ReplayReader broken(bad, "bad");
    EXPECT_TRUE(broken.Next(f));
    EXPECT_TRUE(broken.Next(f));
    EXPECT_FALSE(broken.Next(f));
    EXPECT_FALSE(broken.Next(f)) << "a reader stays at its first fault";
    engine::Replay none;
    ASSERT_FALSE(engine::Replay::Parse(bad, "bad", none, error));
    EXPECT_EQ(broken.Error(), error);
    EXPECT_EQ(error.rfind("bad:7:1: ", 0), 0u) << error;
}
