/*
 * Feeds step scripts to InputScript::Parse and checks both outcomes. A bad step must make it
 * return false with a message that opens with the script's name, line and column; a good script
 * must fill the list of steps.
 */
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

namespace {

// A step that could never end (an infinite or endless time) is refused, not
// played for ever.
TEST(InputScript, BadStepsNameTheirLine) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"0.5\n1e999 h=1\n", "s.script:2:1: bad step: expected seconds above 0 and at most 3600"},
        {"inf h=1\n", "s.script:1:1: bad step: expected seconds above 0 and at most 3600"},
        {"nan\n", "s.script:1:1: bad step: expected seconds above 0 and at most 3600"},
        {"7200 h=1\n", "s.script:1:1: bad step: expected seconds above 0 and at most 3600"},
        {"0 h=1\n", "s.script:1:1: bad step: expected seconds above 0 and at most 3600"},
        {"2s h=1\n", "s.script:1:1: bad step: expected seconds above 0 and at most 3600"},
        {"# walk\n\n1 h=banana\n", "s.script:3:1: bad step: field \"h\": expected a number from -1 to 1 in \"banana\""},
    };
    for (const Case& c : cases) {
        engine::InputScript script;
        std::string error;
        EXPECT_FALSE(engine::InputScript::Parse(c.text, "s.script", script, error)) << c.text;
        EXPECT_EQ(error, c.expected);
    }
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(engine::InputScript::Parse("0.5   # wait\n\t2.5 h=1 b=Fire1\r\n", "s.script", script, error)) << error;
    ASSERT_EQ(script.steps.size(), 2u);
    // until is the running end time, not the step's own length: 0.5 + 2.5 = 3.0. The script also
    // holds a trailing comment, a leading tab and a CRLF ending, none of which may end up in the
    // steps.
    EXPECT_DOUBLE_EQ(script.steps[1].until, 3.0);
    EXPECT_EQ(script.steps[1].input.buttons, std::vector<std::string>{"Fire1"});
}

}  // namespace
