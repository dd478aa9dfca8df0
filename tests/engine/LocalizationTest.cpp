/*
 * Checks how texts are loaded, looked up and filled with values, and how the chosen language
 * survives from one run to the next. Most tests on catalogues compile small ones into a scratch
 * folder, load them, switch the language and compare both the texts and the log. A lookup goes
 * from the current language to English and then to the id itself, and placeholders are filled in
 * the text that was found. Files must be in place before LoadCatalogues or OpenSettings is called,
 * and the log is cleared first wherever its lines are counted. The last test covers the scene
 * component that supplies a placeholder's value.
 */
#include "engine/interface/Localization.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/interface/LocalizationToken.h"
#include "support/TempDirectory.h"
#include "support/TestRuntime.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Tokens = std::map<std::string, std::string, std::less<>>;

// A scratch folder with small catalogues compiled by msgfmt, so a case can
// leave a message or a whole language out. The facility is a process-wide
// instance: every test puts the shipped catalogues and English back.
struct LocalizationTest : ::testing::Test {
    // Must stay above `dir`: members are initialised in the order they are declared, and `dir`
    // takes its path from this one.
    TempDirectory temp;
    fs::path dir = temp.Path();
    Localization& l10n = Localization::Instance();

    void SetUp() override {
        l10n.LoadCatalogues(BLOCKFALL_ASSETS_DIR);
        // An empty folder means no settings file: the language goes back to English and later
        // switches stay in memory.
        l10n.OpenSettings("");
        // Comes last, so that lines logged by the two calls above do not count in a test that
        // expects an exact number of lines.
        Log::Clear();
    }
    // googletest runs this even when an ASSERT has left the test early, which a reset at the end
    // of each test body would miss.
    void TearDown() override {
        l10n.LoadCatalogues(BLOCKFALL_ASSETS_DIR);
        l10n.OpenSettings("");
    }

    // Creates the missing folders and replaces an older file. Binary mode keeps the bytes as
    // given, which the damaged catalogues need, and the unnamed stream is closed before the
    // function returns.
    static void WriteFile(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Reads raw bytes, zeros included, as a compiled catalogue is not text.
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The usual gettext layout: "fr" gives locale/fr/LC_MESSAGES/blockfall.mo under the scratch
    // folder.
    fs::path MoFile(const std::string& code) const { return dir / "locale" / code / "LC_MESSAGES" / "blockfall.mo"; }
    // Compiles "msgid" -> "msgstr" entries (in .po syntax) into dir's assets.
    void Catalogue(const std::string& code, const std::string& entries) {
        fs::path po = dir / (code + ".po");
        // The entry with the empty id is the catalogue's header. It names the charset, which the
        // Cyrillic texts need, and it counts as a string of its own in the compiled file.
        WriteFile(po, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + entries);
        // msgfmt does not create the folder of its output file.
        fs::create_directories(MoFile(code).parent_path());
        // The single quotes keep a path with spaces in one piece when the shell reads the command.
        std::string command = std::string(BLOCKFALL_MSGFMT) + " -o '" + MoFile(code).string() + "' '" + po.string() + "'";
        // ASSERT returns from the function it stands in, so this helper has to return void.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
};

TEST_F(LocalizationTest, SwitchingLanguageChangesRevisionOnlyOnAChange) {
    struct Case {
        const char* name;
        bool accepted;
        const char* current;  // afterwards
        bool revisionChanges;
    } cases[] = {
        {"German", true, "German", true},   {"German", true, "German", false},  // no switch, labels need not redraw
        {"Russian", true, "Russian", true}, {"russian", false, "Russian", false},  {"Klingon", false, "Russian", false},
        {"", false, "Russian", false},      {"English ", false, "Russian", false}, {"English", true, "English", true},
    };
    // The rows build on each other, starting from English. A refused name leaves the language of
    // the row before, so "russian" after "Russian" still shows Russian. Names must match exactly:
    // another case, a trailing space or an empty name is refused.
    for (const Case& c : cases) {
        // Read anew for each row, so that a change is measured against the row before and not
        // against the start.
        uint64_t before = l10n.Revision();
        EXPECT_EQ(l10n.SetCurrentLanguage(c.name), c.accepted) << c.name;
        EXPECT_EQ(l10n.CurrentLanguage(), c.current) << c.name;
        EXPECT_EQ(l10n.Revision() != before, c.revisionChanges) << c.name;
    }
    // The order is part of the check, not just the set of names.
    EXPECT_EQ(Localization::LanguageNames(), (std::vector<std::string>{"English", "German", "French", "Ukrainian", "Russian"}));
}

TEST_F(LocalizationTest, TextsFallBackToEnglishThenToTheId) {
    Catalogue("en",
              "msgid \"both\"\nmsgstr \"Both\"\n\nmsgid \"en.only\"\nmsgstr \"English only\"\n\n"
              "msgid \"empty.everywhere\"\nmsgstr \"\"\n");
    Catalogue("de", "msgid \"both\"\nmsgstr \"Beide\"\n\nmsgid \"empty.everywhere\"\nmsgstr \"\"\n");
    // msgfmt leaves fuzzy entries out unless told otherwise, so this catalogue is valid but lacks
    // "both", and Ukrainian shows the English text.
    Catalogue("uk", "#, fuzzy\nmsgid \"both\"\nmsgstr \"Обидва\"\n");  // fuzzy: not yet reviewed
    Catalogue("ru", "msgid \"both\"\nmsgstr \"Оба\"\n");
    // French is missing: one line, and French shows English.
    l10n.LoadCatalogues(dir.string());
    // A message missing from a loaded catalogue is not logged; the single line is for the French
    // file.
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find(MoFile("fr").string()), std::string::npos) << Log::Lines()[0];
    EXPECT_NE(Log::Lines()[0].find("French"), std::string::npos) << Log::Lines()[0];

    struct Case {
        const char* language;
        const char* message;
        const char* expected;
    } cases[] = {
        {"English", "both", "Both"},
        {"German", "both", "Beide"},
        {"German", "en.only", "English only"},
        {"German", "nowhere", "nowhere"},
        {"German", "empty.everywhere", "empty.everywhere"},
        {"English", "nowhere", "nowhere"},
        {"French", "both", "Both"},
        {"Ukrainian", "both", "Both"},
        {"Russian", "both", "Оба"},
        {"Russian", "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(l10n.SetCurrentLanguage(c.language));
        // An empty msgstr counts as untranslated, so "empty.everywhere" passes through German and
        // English and comes out as its id. The empty id needs its own row: in a catalogue it
        // belongs to the header, which must not be shown as a text.
        EXPECT_EQ(l10n.Translate(c.message), c.expected) << c.language << " " << c.message;
    }
}

TEST_F(LocalizationTest, UnreadableCataloguesAreOneLineEachAndEnglishMissingShowsIds) {
    Catalogue("de", "msgid \"both\"\nmsgstr \"Beide\"\n");
    // Long enough to hold a catalogue header, so this is not just another case of a file that is
    // too short.
    WriteFile(MoFile("fr"), "this is not a catalogue, only some words long enough");
    WriteFile(MoFile("uk"), "");
    fs::create_directories(MoFile("ru"));  // a folder where the file should be
    l10n.LoadCatalogues(dir.string());
    // One line for each language but German: no English file, words instead of a catalogue for
    // French, an empty file for Ukrainian and a folder for Russian.
    ASSERT_EQ(Log::Lines().size(), 4u);
    for (const char* code : {"en", "fr", "uk", "ru"}) {
        int lines = 0;
        // The comparison gives true or false, which adds 1 or 0, so `lines` counts the log lines
        // that name this file.
        for (const std::string& line : Log::Lines()) lines += line.find(MoFile(code).string()) != std::string::npos;
        EXPECT_EQ(lines, 1) << code;
    }
    ASSERT_TRUE(l10n.SetCurrentLanguage("German"));
    EXPECT_EQ(l10n.Translate("both"), "Beide");
    ASSERT_TRUE(l10n.SetCurrentLanguage("French"));
    // With neither a French nor an English catalogue, the id is all that is left to show.
    EXPECT_EQ(l10n.Translate("both"), "both");
}

// A damaged compiled catalogue is refused as a whole before any lookup can
// read past it.
TEST_F(LocalizationTest, DamagedCataloguesAreRefused) {
    Catalogue("en", "msgid \"both\"\nmsgstr \"Both\"\n");
    Catalogue("fr", "msgid \"both\"\nmsgstr \"Les deux\"\n\nmsgid \"other\"\nmsgstr \"Autre\"\n");
    // Each damaged version starts from these bytes and changes one thing, so a refusal can be
    // traced to that change.
    const std::string good = ReadFile(MoFile("fr"));
    // Reads a 32-bit number with the lowest byte first. The cast to uint8_t comes before the
    // widening, since a plain char above 127 may be negative and would fill the upper bits.
    auto word = [&](const std::string& b, size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    // Takes the bytes by value and returns the changed copy, so `good` stays intact for the next
    // row.
    auto setWord = [](std::string b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
        return b;
    };
    // In the header of a compiled catalogue, byte 8 holds the number of strings, 12 and 16 the
    // offsets of the id and text tables, and 24 the offset of the hash table. A table entry is 8
    // bytes, length then offset, so ids + 4 is the offset of string 0 and texts + 8 the length of
    // string 1.
    const uint32_t ids = word(good, 12), texts = word(good, 16), hash = word(good, 24);
    // Byte 20 is the size of the hash table. It must not be 0, or the "hash entry" row would
    // overwrite something other than a hash slot.
    ASSERT_GT(word(good, 20), 0u);  // msgfmt writes a hash table
    struct Case {
        const char* what;
        // The header takes 28 bytes, so 20 bytes cut it short. With 40 bytes it is whole, but the
        // three strings, header entry included, need 3 * 8 = 24 more for the id table alone, which
        // ends at 52 or later.
        std::string bytes;
        const char* logPart;
    } cases[] = {
        {"header cut", good.substr(0, 20), "too short"},
        {"tables cut", good.substr(0, 40), "past the end"},
        {"id offset", setWord(good, ids + 4, 0x7fffffff), "string 0 past the end"},
        {"text length", setWord(good, texts + 8, 0xffffff00), "string 1 past the end"},
        {"count", setWord(good, 8, 0x10000000), "string tables past the end"},
        {"hash entry", setWord(good, hash, 1000), "hash entry 0 out of range"},
        {"magic", setWord(good, 0, 0x12345678), "invalid magic number"},
    };
    for (const Case& c : cases) {
        WriteFile(MoFile("fr"), c.bytes);
        Log::Clear();
        l10n.LoadCatalogues(dir.string());
        // German, Ukrainian and Russian have no file here and log lines too, so just the lines
        // with the French path are counted.
        int frLines = 0;
        for (const std::string& line : Log::Lines())
            if (line.find(MoFile("fr").string()) != std::string::npos) {
                ++frLines;
                EXPECT_NE(line.find(c.logPart), std::string::npos) << c.what << ": " << line;
            }
        EXPECT_EQ(frLines, 1) << c.what;
        ASSERT_TRUE(l10n.SetCurrentLanguage("French"));
        // "both" exists in the damaged file as well, so the English text shows that nothing of
        // that file is used, not even its intact entries.
        EXPECT_EQ(l10n.Translate("both"), "Both") << c.what;
        EXPECT_EQ(l10n.Translate("missing"), "missing") << c.what;
    }
    WriteFile(MoFile("fr"), good);
    l10n.LoadCatalogues(dir.string());
    // No switch is needed first: French was set in the last pass of the loop and loading
    // catalogues again keeps the language.
    EXPECT_EQ(l10n.Translate("other"), "Autre");
}

TEST_F(LocalizationTest, TokensFillPlaceholdersOnce) {
    struct Case {
        const char* text;  // no catalogue has it, so it is its own text
        Tokens tokens;
        const char* expected;
    } cases[] = {
        {"Level {LEVEL}", {{"LEVEL", "7"}}, "Level 7"},
        {"{HOLDER}: {TIME}s", {{"HOLDER", "Ann Lee"}, {"TIME", "12.35"}}, "Ann Lee: 12.35s"},
        {"{TIME} and {TIME}", {{"TIME", "3"}}, "3 and 3"},
        {"Best: {LOCALBESTTIME}s", {}, "Best: {LOCALBESTTIME}s"},
        {"{A}{MISSING}{B}", {{"A", "1"}, {"B", "2"}}, "1{MISSING}2"},
        // Values are not read again: a name with braces in it stays as typed.
        {"{A} {B}", {{"A", "{B}"}, {"B", "{A}"}}, "{B} {A}"},
        {"Hi {NAME}", {{"NAME", "}{x}{"}}, "Hi }{x}{"},
        {"{{A}}", {{"A", "x"}}, "{x}"},
        {"a { b", {{"b", "no"}}, "a { b"},
        {"open {A", {{"A", "no"}}, "open {A"},
        {"{}", {{"A", "x"}}, "{}"},
        {"}{A}{", {{"A", "x"}}, "}x{"},
        {"{a}", {{"A", "x"}}, "{a}"},
        {"Уровень {LEVEL}", {{"LEVEL", "Ж"}}, "Уровень Ж"},
    };
    // The text is read once from left to right. In "{{A}}" the first brace has no token of its own
    // and stays, then {A} becomes x, which gives "{x}". A placeholder without a value keeps its
    // braces, and names are case-sensitive, so {a} is not filled by A.
    for (const Case& c : cases) EXPECT_EQ(l10n.Translate(c.text, c.tokens), c.expected) << c.text;

    // The catalogue text is what gets the values.
    ASSERT_TRUE(l10n.SetCurrentLanguage("Russian"));
    // This id comes from the shipped Russian catalogue that SetUp loaded, so the lookup has to
    // happen before the values are put in.
    EXPECT_EQ(l10n.Translate("hud.level.banner", {{"LEVEL", "12"}}), "Уровень 12");
}

TEST_F(LocalizationTest, LanguageFileIsRestoredAndABadOneIsOneLineAndEnglish) {
    const fs::path file = dir / Localization::FILE_NAME;
    struct Case {
        std::optional<std::string> content;  // nullopt: no file
        const char* expected;
        const char* logPart;  // nullptr: nothing logged
    } cases[] = {
        {std::nullopt, "English", nullptr},
        {R"({"language": "German"})", "German", nullptr},
        {R"({"language": "Ukrainian", "later": 1})", "Ukrainian", nullptr},
        {R"({"language": "Klingon"})", "English", "unknown language \"Klingon\""},
        {R"({"language": 5})", "English", "expected {\"language\""},
        {R"(["German"])", "English", "expected {\"language\""},
        {"{\n  \"language\": \"German\",,\n}", "English", "language.json:2:"},
        {"", "English", "language.json:"},
    };
    for (const Case& c : cases) {
        // Leaves the settings folder first. Otherwise the switch to French below would be written
        // to the file that this row is about to set up.
        l10n.OpenSettings("");
        ASSERT_TRUE(l10n.SetCurrentLanguage("French"));  // what a previous run left
        // Clears away the file of the row before; removing one that does not exist is no error.
        fs::remove(file);
        if (c.content) WriteFile(file, *c.content);
        Log::Clear();
        l10n.OpenSettings(dir.string());
        // French was current until now, so English here means that a missing or bad file resets
        // the language instead of keeping the old one.
        EXPECT_EQ(l10n.CurrentLanguage(), c.expected) << c.content.value_or("(none)");
        // Having no file at all is the normal first start and stays silent. An empty file is
        // different: it is not valid JSON and is logged.
        if (!c.logPart) {
            EXPECT_TRUE(Log::Lines().empty()) << Log::Lines()[0];
            continue;
        }
        ASSERT_EQ(Log::Lines().size(), 1u) << c.content.value_or("(none)");
        EXPECT_NE(Log::Lines()[0].find(c.logPart), std::string::npos) << Log::Lines()[0];
        EXPECT_NE(Log::Lines()[0].find(file.string()), std::string::npos) << Log::Lines()[0];
    }

    // A switch is written at once, and read back by the next run.
    fs::remove(file);
    l10n.OpenSettings(dir.string());
    ASSERT_TRUE(l10n.SetCurrentLanguage("Russian"));
    // Read back while the settings are still open, so the write cannot have waited for a later
    // step.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file)), (nlohmann::json{{"language", "Russian"}}));
    EXPECT_FALSE(fs::exists(dir / "language.json.tmp"));
    l10n.OpenSettings("");
    EXPECT_EQ(l10n.CurrentLanguage(), "English");
    ASSERT_TRUE(l10n.SetCurrentLanguage("German"));  // in memory: the file keeps Russian
    l10n.OpenSettings(dir.string());
    // Opening the folder again brings back Russian, so the switch to German without a folder did
    // not touch the file.
    EXPECT_EQ(l10n.CurrentLanguage(), "Russian");
}

// The runtime keeps the language beside the preferences, and in memory for
// headless runs without a per-user folder of their own.
TEST_F(LocalizationTest, RuntimeRestoresTheLanguageFromItsHomeOnly) {
    WriteFile(dir / Localization::FILE_NAME, R"({"language": "German"})");
    // The runtime lives only until the lambda returns, but the language stays in the process-wide
    // instance, so it can still be checked afterwards.
    auto run = [&](const std::string& home) {
        RuntimeOptions o;
        o.headless = true;
        o.homeDir = home;
        o.dataDir = BLOCKFALL_DATA_DIR;
        o.assetDir = BLOCKFALL_ASSETS_DIR;
        Runtime runtime(o);
        return l10n.CurrentLanguage();
    };
    EXPECT_EQ(run(dir.string()), "German");
    EXPECT_EQ(l10n.Translate("hud.pause.title"), "Pause");
    // The run before left German in memory, and the file is still in the folder. English shows
    // that a runtime without a home uses neither.
    EXPECT_EQ(run(""), "English");
    EXPECT_TRUE(l10n.SetCurrentLanguage("French"));
    // The switch to French came after a run without a home, so it must not reach the file that the
    // first run read.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / Localization::FILE_NAME))["language"], "German");
}

TEST(LocalizationToken, ScenesDeclareTokensNamedByTheirObject) {
    TestRuntime test;
    ASSERT_TRUE(
        test.BuildScene({{"objects",
                          {{{"name", "LOCALBESTTIME"}, {"components", {{{"type", "LocalizationToken"}, {"value", "12.35"}}}}},
                           {{"name", "Banner"}, {"components", {{{"type", "LocalizationToken"}, {"token", "LEVEL"}}}}}}}}))
        << (Log::Lines().empty() ? "" : Log::Lines()[0]);
    auto* best = test.Find("LOCALBESTTIME")->GetComponent<LocalizationToken>();
    auto* level = test.Find("Banner")->GetComponent<LocalizationToken>();
    ASSERT_NE(best, nullptr);
    ASSERT_NE(level, nullptr);
    // Without a `token` key the component takes the name of its object; Banner gives one, so its
    // name is LEVEL. A missing `value` is an empty text.
    EXPECT_EQ(best->Name(), "LOCALBESTTIME");
    EXPECT_EQ(best->value, "12.35");
    EXPECT_EQ(level->Name(), "LEVEL");
    EXPECT_EQ(level->value, "");

    uint64_t before = level->Revision();
    level->SetValue("3");
    // The revision is how a label learns that it must redraw, so it is compared for a difference
    // and not for a certain number.
    EXPECT_NE(level->Revision(), before);
    before = level->Revision();
    level->SetValue("3");
    EXPECT_EQ(level->Revision(), before);  // same value: nothing to redraw
    EXPECT_EQ(level->value, "3");
}

}  // namespace
