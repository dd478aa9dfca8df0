// The texts of the replies: times, names and the table layout.
#include "PlayerName.h"
#include "ReplyText.h"
#include "common/TimeText.h"

#include "common/UrlText.h"

#include <gtest/gtest.h>

namespace blockfall::server::test {
namespace {

// Pins how times, table rows, a found record and player names turn into reply text and back. Each
// test loops over its own local table of cases and shares no state with the others, so the tests
// can run in any order and a new case is one more row. Format keeps seven significant digits and
// drops trailing zeros: 12.3456789f gives 12.34568 and 10.0f gives 10.
TEST(TimeTextTest, FormatIsShortestFixedTextOfSevenDigits) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {12.5f, "12.5"},        {10.0f, "10"},      {7.25f, "7.25"},           {12.3456789f, "12.34568"},
        {0.1f, "0.1"},          {1e-5f, "0.00001"}, {12345680.0f, "12345680"},  // never "1.234568E+07": "+" and "-" mean something in replies
        {3.0e-7f, "0.0000003"},
    };
    // The round trip is of texts, not of floats: 12.34568 may parse to a float other than
    // 12.3456789f, but it must print as 12.34568 again. A refused parse falls back to 0.0f rather
    // than reading an empty optional.
    for (const auto& c : cases) {
        EXPECT_EQ(common::TimeText::Format(c.seconds), c.text) << c.seconds;
        // A time the game sent comes back as the same text.
        EXPECT_EQ(common::TimeText::Format(common::TimeText::Parse(c.text).value_or(0.0f)), c.text);
    }
}

// Signs, blanks, hex, words and the empty text are refused, and so is zero in either spelling, so
// a parsed time is never 0.
TEST(TimeTextTest, ParseTakesTheGamesGeneralFormat) {
    const struct {
        const char* text;
        std::optional<float> seconds;
    } cases[] = {
        {"12.34568", 12.34568f},    {"7.5", 7.5f},         {"10", 10.0f},           {"1.234568E+07", 1.234568e7f},
        {"1E-05", 1e-5f},           {".5", 0.5f},          {"0", std::nullopt},     {"0.0", std::nullopt},
        {"-1", std::nullopt},       {"+1", std::nullopt},  {"1e-60", std::nullopt},  // underflows to nothing
        {"Infinity", std::nullopt}, {"NaN", std::nullopt}, {"1 ", std::nullopt},    {"0x10", std::nullopt},
        {"", std::nullopt},
    };
    // Whole optionals are compared: a refused text must give nullopt, and an accepted one exactly
    // the float of the literal, with no tolerance.
    for (const auto& c : cases) EXPECT_EQ(common::TimeText::Parse(c.text), c.seconds) << c.text;
}

// Submitted times: only the game's own text of a value is taken, so one
// value has exactly one accepted text.
TEST(TimeTextTest, ParseWireTakesOnlyTheGamesOwnText) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"0.5", true},        {"12.34568", true}, {"7.5", true},        {"10", true},   {"1.234568E+07", true}, {"1E-05", true},
        {"0.0001", true},     {".5", false},      {"+5", false},        {"5e0", false}, {"5E0", false},         {"05", false},
        {"0.50", false},      {"10.0", false},    {"12.345678", false},  // eight significant digits
        {"12345680", false},                                             // the game writes 1.234568E+07
        {"0.00001", false},                                              // the game writes 1E-05
        {"1e-05", false},                                                // lower-case exponent
        {"1E-5", false},                                                 // the game pads the exponent
        {"0.1000000", false}, {"0", false},       {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // ParseWire is stricter than Parse above: .5 is a time to Parse but is refused here,
        // because the game would write 0.5.
        const auto parsed = common::TimeText::ParseWire(c.text);
        EXPECT_EQ(parsed.has_value(), c.accepted);
        // WireText is not Format: for 1e-5f the wire text is 1E-05, while Format gives 0.00001. A
        // refused text has no value to print, hence the condition.
        if (parsed) EXPECT_EQ(common::TimeText::WireText(*parsed), c.text);
    }
}

// Rows run from level 1 to the highest level that has a record, not to a fixed maximum. Records
// for levels 2 and 5 give five rows, where 1, 3 and 4 keep their number but have empty name and
// time fields, as in 3--;
TEST(ReplyTextTest, TableRowsFollowLevelsWithEmptyRowsInGaps) {
    const struct {
        const char* what;
        std::vector<Record> records;
        const char* table;
    } cases[] = {
        {"no records", {}, ""},
        {"one level", {{1, "Ann", 12.5f}}, "1-Ann-12.5;"},
        {"gaps before and between", {{2, "Ann", 12.5f}, {5, "Bob", 7.25f}}, "1--;2-Ann-12.5;3--;4--;5-Bob-7.25;"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplyText::Table(c.records), c.table) << c.what;
}

// The blank in the name arrives as a plus sign, and the commas stand bare between the three
// fields.
TEST(ReplyTextTest, FindIsZeroOrLevelNameTime) {
    EXPECT_EQ(ReplyText::Find(std::nullopt), "zero");
    EXPECT_EQ(ReplyText::Find(Record{4, "Ann Lee", 9.75f}), "4,Ann+Lee,9.75");
}

// The expected bytes are split into several literals because a hex escape takes in every hex digit
// that follows: written in one piece, the b, c and d after the escapes would become part of them.
TEST(PlayerNameTest, ForReplyDisguisesOnlyTheSeparators) {
    const struct {
        const char* name;
        const char* unescaped;
    } cases[] = {
        {"Ann", "Ann"},
        {"a,b-c;d",
         "a\xE2\x80\x9A"
         "b\xE2\x80\x90"
         "c\xCD\xBE"
         "d"},
        {"%+ &", "%+ &"},
    };
    // The reply is unescaped before comparing, so the test fixes what the client ends up with and
    // not which characters travel escaped. The last row shows that a percent sign, plus, blank and
    // ampersand come back unchanged.
    for (const auto& c : cases) EXPECT_EQ(common::UrlUnescape(PlayerName::ForReply(c.name)), c.unescaped) << c.name;
}

}  // namespace
}  // namespace blockfall::server::test
