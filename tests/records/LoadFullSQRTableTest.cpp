// Parsing of the best-time table reply into its three columns.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "records/LoadFullSQRTable.h"

using engine::Log;
using Table = LoadFullSQRTable;
using Column = std::vector<std::string>;

namespace {

// Ends every row with ";" because the parser drops a last piece that lacks it: Rows(2) gives
// "1-P1-9.5;2-P2-9.5;", which is two stored levels.
std::string Rows(int count) {
    std::string rows;
    for (int level = 1; level <= count; ++level) rows += std::to_string(level) + "-P" + std::to_string(level) + "-9.5;";
    return rows;
}

TEST(LoadFullSQRTable, RepliesBecomeColumnsMatchedByPosition) {
    struct Case {
        const char* what;
        std::string reply;
        Column levels, names, times;
        int badRows;
    };
    // Only text before a ";" counts as a row, yet an empty reply still leaves one empty string in
    // each column, so maxStoredLevels is then 1. A row with a non-numeric time ("1-Ann-fast") or
    // too few pieces ("2-Bo") keeps its level, blanks name and time and logs a warning. "2--" is
    // blank too, but without a warning.
    const Case cases[] = {
        {"two rows", "1-Ann-12.5;2-Bo-7.25;", {"1", "2"}, {"Ann", "Bo"}, {"12.5", "7.25"}, 0},
        {"no final separator", "1-Ann-12.5;2-Bo-7.25", {"1"}, {"Ann"}, {"12.5"}, 0},
        {"no rows", "", {""}, {""}, {""}, 0},
        {"level without record", "1-Ann-12.5;2--;3-Cy-9;", {"1", "2", "3"}, {"Ann", "", "Cy"}, {"12.5", "", "9"}, 0},
        {"extra pieces", "1-Ann-12.5-x;", {"1"}, {"Ann"}, {"12.5"}, 0},
        {"bad rows keep their place", "1-Ann-fast;2-Bo;3-Cy-9;", {"1", "2", "3"}, {"", "", "Cy"}, {"", "", "9"}, 2},
        {"empty level field", "-Ann-12.5;2-Bo-7.25;", {"", "2"}, {"Ann", "Bo"}, {"12.5", "7.25"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::Clear();
        // The columns are static and outlive a case, so they are emptied before each parse.
        Table::ClearStrings();
        Table::OperatePHPString(c.reply);
        EXPECT_EQ(Table::levels, c.levels);
        EXPECT_EQ(Table::names, c.names);
        EXPECT_EQ(Table::times, c.times);
        EXPECT_EQ(Table::maxStoredLevels, static_cast<int>(c.levels.size()));
        EXPECT_TRUE(Log::Contains("Levels: " + Table::levelsString));
        EXPECT_TRUE(Log::Contains("Names: " + Table::namesStrting));
        EXPECT_TRUE(Log::Contains("Times: " + Table::timesString));
        int warnings = 0;
        // rfind with position 0 matches only at the start of the line, and the comparison adds 1
        // for each match.
        for (const auto& line : Log::Lines()) warnings += line.rfind("Best-time table row ", 0) == 0;
        EXPECT_EQ(warnings, c.badRows);
        EXPECT_FALSE(Log::Contains("WARNING: SQL Database is exceeding level size!"));
    }
}

TEST(LoadFullSQRTable, MoreLevelsThanExpectedAreWarnedAboutAndKept) {
    // The two counts straddle the limit: 50 rows pass silently, while 51 log the warning and still
    // end with "P51".
    for (int rows : {50, 51}) {
        Log::Clear();
        Table::ClearStrings();
        Table::OperatePHPString(Rows(rows));
        EXPECT_EQ(Table::maxStoredLevels, rows);
        EXPECT_EQ(Table::names.back(), "P" + std::to_string(rows));
        EXPECT_EQ(Log::Contains("WARNING: SQL Database is exceeding level size!"), rows > 50) << rows;
    }
}

}  // namespace

// Accepts comma-separated numbers from 1 to 50 and returns them ascending, so "12,3" gives {3,
// 12}. A final newline is tolerated; a space, an empty piece or an overflowing number rejects the
// whole reply.
TEST(LoadFullSQRTable, TheVerifiedListIsLevelNumbersOrNothing) {
    struct Case {
        const char* reply;
        bool read;
        std::vector<int> levels;
    } cases[] = {
        {"", true, {}},
        {"7", true, {7}},
        {"1,3,12\n", true, {1, 3, 12}},
        {"12,3", true, {3, 12}},
        {"1,,3", false, {}},
        {"1,3,", false, {}},
        {"0", false, {}},
        {"51", false, {}},
        {"1, 3", false, {}},
        {"one", false, {}},
        {"99999999999999999999", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The 42 shows both outcomes: an accepted empty reply must remove it, a rejected one must
        // leave it.
        std::vector<int> levels = {42};
        std::string error;
        EXPECT_EQ(LoadFullSQRTable::ParseVerified(c.reply, levels, error), c.read) << error;
        EXPECT_EQ(levels, c.read ? c.levels : std::vector<int>{42}) << "a bad reply changes nothing";
        EXPECT_EQ(error.empty(), c.read);
    }
}
