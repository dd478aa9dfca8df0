// What makes two runs one play: their inputs, however they are stamped,
// spelled or placed.
#include "RunInputs.h"

#include <gtest/gtest.h>

namespace blockfall::server::test {
namespace {

// The base run that the cases below alter by text replacement, each then compared with it by
// digest. Frame deltas, the h, v, b, m and p fields, focus and window lines count; the seed,
// clock, scene, hash, rules, positions and ending do not. Replaced changes the first match only,
// so an edit here must keep each searched text first in its intended place: "scene 5" has to hit
// the header line, not the end line.
const std::string RUN =
    "blockfall-replay 1\n"
    "scene 5\n"
    "seed 1\n"
    "scene-hash 38a86cf5bd6c0865\n"
    "rules 1\n"
    "clock 12.5 13 12.48 0.0033\n"
    "0.016666668 h=0 v=0 m=0,0 p=0,0 at=1.000,2.000\n"
    "0.016666668 h=1 v=0 b=Fire1 m=0,0 p=0,0 at=1.050,2.000\n"
    "focus 0\n"
    "0.017 h=1 v=0 m=0,0 p=0,0 at=1.100,2.000\n"
    "end scene 5 loads 1\n";

// A text that is not found is reported by name, and replace then throws std::out_of_range for
// npos. So a case whose search text no longer fits RUN fails instead of comparing the unchanged
// run.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(RunInputsTest, SameInputsWhateverTheStampsSpellingAndPositions) {
    const struct {
        const char* what;
        std::string run;
        bool same;
    } cases[] = {
        {"the run itself", RUN, true},
        {"another seed", Replaced(RUN, "seed 1", "seed 99"), true},
        {"another clock", Replaced(RUN, "clock 12.5 13 12.48 0.0033", "clock 0 0 0 0"), true},
        {"no clock", Replaced(RUN, "clock 12.5 13 12.48 0.0033\n", ""), true},
        {"another scene and stamp", Replaced(Replaced(RUN, "scene 5", "scene 6"), "38a86cf5bd6c0865", "0123456789abcdef"), true},
        {"no rules line", Replaced(RUN, "rules 1\n", ""), true},
        {"another ending", Replaced(RUN, "loads 1", "loads 2"), true},
        {"no positions", Replaced(Replaced(RUN, " at=1.000,2.000", ""), " at=1.050,2.000", ""), true},
        {"other positions", Replaced(RUN, "at=1.050,2.000", "at=9.000,9.000"), true},
        {"CR LF line ends",
         [] {
             // Built by hand because Replaced would turn only the first line end into CR LF.
             std::string text;
             for (char c : RUN) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return text;
         }(),
         true},
        {"blank lines and blanks", Replaced(Replaced(RUN, "focus 0\n", "\n  focus\t0  \n\n"), "h=1 v=0 b=", "h=1   v=0\tb="),
         true},
        {"fields in another order", Replaced(RUN, "h=1 v=0 b=Fire1", "b=Fire1 v=0 h=1"), true},
        {"the delta in other digits", Replaced(RUN, "0.017 ", "0.01700000 "), true},
        {"another input", Replaced(RUN, "b=Fire1", "b=Fire3"), false},
        {"one frame less", Replaced(RUN, "0.017 h=1 v=0 m=0,0 p=0,0 at=1.100,2.000\n", ""), false},
        {"one frame more", Replaced(RUN, "focus 0\n", "focus 0\n0.017 h=0 v=0 m=0,0 p=0,0\n"), false},
        {"another delta", Replaced(RUN, "0.017 ", "0.018 "), false},
        {"no focus change", Replaced(RUN, "focus 0\n", ""), false},
        {"another window", Replaced(RUN, "focus 0\n", "focus 0\nwindow 1920 1080\n"), false},
        {"frames swapped",
         Replaced(RUN, "0.016666668 h=0 v=0 m=0,0 p=0,0 at=1.000,2.000\n0.016666668 h=1 v=0 b=Fire1 m=0,0 p=0,0",
                  "0.016666668 h=1 v=0 b=Fire1 m=0,0 p=0,0 at=1.000,2.000\n0.016666668 h=0 v=0 m=0,0 p=0,0"),
         false},
    };
    const std::string digest = RunInputs::Digest(RUN);
    // The length check also keeps the cases honest: if Digest gave an empty text for every run,
    // the rows expecting equality would pass.
    EXPECT_EQ(digest.size(), 32u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Deltas compare by value: 0.01700000 matches 0.017, but 0.018 does not. The swapped
        // frames have equal deltas, so only their order tells the two runs apart. A failure prints
        // the canonical text of the altered run, which shows what was taken into account.
        EXPECT_EQ(RunInputs::Digest(c.run) == digest, c.same) << RunInputs::Canonical(c.run);
    }
}

}  // namespace
}  // namespace blockfall::server::test
