/*
 * Checks how PlayerPrefsController stores and reports player settings: defaults on an empty store,
 * the spelling of keys, and which stored names count as a name. Each test declares a TestRuntime
 * before its first call and expects the store to start empty with it. Where a key's spelling
 * matters, the tests look past the getters and ask engine::Prefs() directly.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "records/PlayerPrefsController.h"
#include "support/TestRuntime.h"

using P = PlayerPrefsController;

TEST(PlayerPrefsController, EmptyStoreReadsDefaultsAndReportsAbsence) {
    TestRuntime test;
    EXPECT_EQ(P::GetMaxLevel(), 0);
    EXPECT_FALSE(P::CheckMaxLevel());
    EXPECT_EQ(P::GetPlayerName(), "");
    EXPECT_FALSE(P::CheckPlayerName());
    for (int level : {0, 1, 7, 12, 50}) {
        EXPECT_EQ(P::GetPersonalBest(level), 0.0f);
        // The getter returns 0 for a missing best, so only the check can report absence.
        EXPECT_FALSE(P::CheckPersonalBestTime(level));
    }
    EXPECT_FALSE(P::CheckToggleMusic());
    EXPECT_EQ(P::GetToggleMusic(), 0);
}

TEST(PlayerPrefsController, PersonalBestKeysArePrefixAndPlainDigits) {
    TestRuntime test;
    P::SetPersonalBestTime(3, 12.5f);
    P::SetPersonalBestTime(12, 7.25f);
    EXPECT_EQ(P::GetPersonalBest(3), 12.5f);
    EXPECT_TRUE(engine::Prefs().HasKey("PersonalBest_3"));
    EXPECT_TRUE(engine::Prefs().HasKey("PersonalBest_12"));
    // A zero-padded key would still read back through the getter; only the raw key shows the
    // difference.
    EXPECT_FALSE(engine::Prefs().HasKey("PersonalBest_03"));
    EXPECT_FALSE(P::CheckPersonalBestTime(1)) << "PersonalBest_12 must not answer for level 1";
    EXPECT_FALSE(P::CheckPersonalBestTime(2));
}

TEST(PlayerPrefsController, StoredZeroExistsAbsentDoesNot) {
    struct Case {
        void (*set)(int);
        int (*get)();
        bool (*check)();
        const char* key;
    } cases[] = {
        {P::SetToggleMusic, P::GetToggleMusic, P::CheckToggleMusic, "MusicToggle"},
        {P::SetToggleSFX, P::GetToggleSFX, P::CheckToggleSFX, "SFXToggle"},
        {P::SetToggleHighlight, P::GetToggleHighlight, P::CheckToggleHighlight, "HighlightToggle"},
        {P::SetMaxLevel, P::GetMaxLevel, P::CheckMaxLevel, "MaxLevel"},
    };
    for (const Case& c : cases) {
        // A runtime for each row, so the first check starts from an empty store.
        TestRuntime test;
        EXPECT_FALSE(c.check()) << c.key;
        c.set(0);
        // A check written as "value is not 0" would fail here.
        EXPECT_TRUE(c.check()) << c.key;
        EXPECT_EQ(c.get(), 0) << c.key;
        c.set(1);
        // Pins the literal key: a setter and getter sharing another spelling would pass the lines
        // above.
        EXPECT_EQ(engine::Prefs().GetInt(c.key), 1) << c.key;
    }
}

TEST(PlayerPrefsController, NameIsStoredExactlyAsGiven) {
    TestRuntime test;
    for (const char* name : {"Ada Lovelace", "50% off", "Zoë, ; -", "  spaced  "}) {
        P::SetPlayerName(name);
        EXPECT_EQ(P::GetPlayerName(), name);
    }
    // Judges the last name stored, the one with outer spaces.
    EXPECT_TRUE(P::CheckPlayerName());
}

TEST(PlayerPrefsController, AStoredNameTheServerRefusesCountsAsNoName) {
    const struct {
        const char* name;
        bool counts;
    } cases[] = {{"Ada", true},
                 {" Ada ", true},
                 {"", false},
                 {" ", false},
                 {"\xE2\x80\x8B", false},  // a zero-width space alone
                 {"\xE2\x80\xAE"
                  "Ada",
                  false},  // a right-to-left override
                 {"\xFF"
                  "Ada",
                  false}};  // not UTF-8
    for (const auto& c : cases) {
        TestRuntime test;
        P::SetPlayerName(c.name);
        // The check judges the content, not just the key's presence: "" is stored too, yet does
        // not count.
        EXPECT_EQ(P::CheckPlayerName(), c.counts) << '"' << c.name << '"';
        EXPECT_EQ(P::GetPlayerName(), c.name);  // kept as stored
    }
}
