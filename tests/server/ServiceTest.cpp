// What the service answers, request by request, without a network: field
// checks, digests, routes and the reply texts the game parses.
#include "BestTimeService.h"
#include "CachedRecordStore.h"
#include "GameRequests.h"
#include "PostgresRecordStore.h"
#include "ScratchPostgres.h"
#include "SqliteRecordStore.h"
#include "support/TempDirectory.h"

#include "common/Md5.h"
#include "common/UrlText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <future>
#include <optional>

namespace blockfall::server::test {
namespace {

// Holds a blank, &, + and %, which form encoding would change. The tests append it as it stands to
// the text they digest, so a digest matches only if the service uses the same raw bytes.
const std::string SECRET = "s3cret &+%";

// Runs the service on an SQLite store in a temporary directory, with 50 as the highest level. Each
// test gets a new fixture, so it starts with an empty table.
class ServiceTest : public testing::Test {
protected:
    ServiceTest()
        : store(std::make_unique<SqliteRecordStore>(directory.File("records.sqlite"))),
          service(store, *SharedSecret::FromText(SECRET), 50, 1, log) {}

    // Handle answers through a callback, so a promise turns the answer into a return value. The
    // callback refers to a local of this call, which stays alive because get() blocks until the
    // value is set. A request that was never answered would hang the test here, and a second
    // answer would make set_value throw.
    BestTimeService::Reply Call(const std::string& method, const std::string& target, const std::string& body) {
        std::promise<BestTimeService::Reply> reply;
        service.Handle({method, target, body}, [&](BestTimeService::Reply answer) { reply.set_value(std::move(answer)); });
        return reply.get_future().get();
    }

    BestTimeService::Reply Post(const std::string& path, const Fields& fields) {
        return Call("POST", path, common::FormEncode(fields));
    }

    // The order of the members matters: store needs directory for its file, and service needs
    // store and log. Destruction runs the other way, so the service goes before what it uses.
    TempDirectory directory;
    ServerLog log{-1};
    CachedRecordStore store;
    BestTimeService service;
};

// Every add field checked, each row one bad (or boundary) value, signed
// correctly so that only the value itself decides.
TEST_F(ServiceTest, SubmitFieldsAreValidated) {
    struct Case {
        const char* what;
        std::string level;
        std::string escapedName;  // namePost as the server receives it
        std::string time;
        int status;
    };
    // The limit counts characters, not bytes: 32 times the two-byte \xC3\xA9 is 64 bytes and still
    // accepted, while 33 plain letters are refused.
    const std::string thirtyTwo(32, 'x');
    std::string thirtyTwoWide;
    for (int i = 0; i < 32; ++i) thirtyTwoWide += "\xC3\xA9";
    // A level may have leading zeros, but a time must be spelled one way: 0.50, .5 and 5e0 are
    // refused although they are numbers, and 1e39 lies beyond the largest float, about 3.4e38.
    // Among the bad names, C0 AF is a two-byte spelling of a slash, ED A0 80 encodes the surrogate
    // U+D800 and E2 82 lacks its third byte. The name 100%zz survives the form encoding intact, so
    // it is the inner unescaping of the name that must refuse it.
    const Case cases[] = {
        {"plain record", "1", "Ann", "12.5", 200},
        {"highest level", "50", "Ann", "12.5", 200},
        {"leading zero", "007", "Ann", "12.5", 200},
        {"level 0", "0", "Ann", "12.5", 400},
        {"level above maximum", "51", "Ann", "12.5", 400},
        {"negative level", "-1", "Ann", "12.5", 400},
        {"fractional level", "1.5", "Ann", "12.5", 400},
        {"empty level", "", "Ann", "12.5", 400},
        {"blank in level", " 1", "Ann", "12.5", 400},
        {"huge level", "99999999999", "Ann", "12.5", 400},
        {"letters as level", "one", "Ann", "12.5", 400},
        {"exponent time", "1", "Ann", "1.234568E+07", 200},
        {"tiny time", "1", "Ann", "1E-05", 200},
        {"time without leading digit", "1", "Ann", ".5", 400},
        {"time with trailing zero", "1", "Ann", "0.50", 400},
        {"time with sign", "1", "Ann", "+5", 400},
        {"time with needless exponent", "1", "Ann", "5e0", 400},
        {"zero time", "1", "Ann", "0", 400},
        {"negative time", "1", "Ann", "-3", 400},
        {"infinite time", "1", "Ann", "inf", 400},
        {"not a number", "1", "Ann", "nan", 400},
        {"overflowing time", "1", "Ann", "1e39", 400},
        {"empty time", "1", "Ann", "", 400},
        {"comma decimal", "1", "Ann", "12,5", 400},
        {"unit after time", "1", "Ann", "12.5s", 400},
        {"32 characters", "1", common::UrlEscape(thirtyTwo), "12.5", 200},
        {"32 two-byte characters", "1", common::UrlEscape(thirtyTwoWide), "12.5", 200},
        {"33 characters", "1", common::UrlEscape(thirtyTwo + "x"), "12.5", 400},
        {"empty name", "1", "", "12.5", 400},
        {"tab in name", "1", common::UrlEscape("a\tb"), "12.5", 400},
        {"delete in name", "1", common::UrlEscape("a\x7F"), "12.5", 400},
        {"C1 control in name", "1", common::UrlEscape("a\xC2\x85"), "12.5", 400},
        {"invalid UTF-8", "1", common::UrlEscape("a\xFF"), "12.5", 400},
        {"overlong UTF-8", "1", common::UrlEscape("\xC0\xAF"), "12.5", 400},
        {"UTF-16 surrogate", "1", common::UrlEscape("\xED\xA0\x80"), "12.5", 400},
        {"truncated UTF-8", "1", common::UrlEscape("\xE2\x82"), "12.5", 400},
        {"bad escape in name", "1", "100%zz", "12.5", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store per row lets the check for an empty table below speak for this row alone.
        // The file is named after what, so two rows with the same text would share a database.
        CachedRecordStore fresh(std::make_unique<SqliteRecordStore>(directory.File(std::string(c.what) + ".sqlite")));
        BestTimeService checked(fresh, *SharedSecret::FromText(SECRET), 50, 1, log);
        std::promise<BestTimeService::Reply> answer;
        // The digest covers the escaped name, the time and the secret, joined without separators;
        // for the first row that is Ann12.5 followed by the secret. FormEncode then escapes the
        // name a second time for transport, which the service undoes before it checks the digest.
        const Fields fields{{"levelPost", c.level},
                            {"namePost", c.escapedName},
                            {"timePost", c.time},
                            {"hashPost", common::Md5Hex(c.escapedName + c.time + SECRET)}};
        checked.Handle({"POST", common::ADD_TIME_TARGET, common::FormEncode(fields)},
                       [&](BestTimeService::Reply reply) { answer.set_value(std::move(reply)); });
        const auto reply = answer.get_future().get();
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.status == 200 ? "ok" : "error");
        EXPECT_EQ(fresh.Records(50).empty(), c.status != 200) << "a refused request changed the table";
    }
}

// Each digest is right for its level text, so a 400 can only come from the level itself. The table
// is empty, hence the answer "zero" for a valid level. FormEncode escapes the plus of +1, so it
// arrives as a plus and not as a blank.
TEST_F(ServiceTest, FindLevelIsValidated) {
    const struct {
        std::string level;
        int status;
    } cases[] = {{"1", 200}, {"50", 200}, {"0", 400}, {"51", 400}, {"x", 400}, {"", 400}, {"+1", 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const auto reply =
            Post(common::FIND_TIME_TARGET, {{"levelPost", c.level}, {"hashPost", common::Md5Hex(c.level + SECRET)}});
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.status == 200 ? "zero" : "error");
    }
}

TEST_F(ServiceTest, BadFormsAndWrongDigestsChangeNothing) {
    const std::string wrong = "not the secret";
    // A form that is complete but wrongly signed gets 403, one that cannot be read or lacks a
    // field gets 400. An empty hashPost is still present, so it counts as a wrong digest. The rows
    // without a name and with a doubled level carry the digest that would fit an empty name or the
    // first level, so the form alone decides. A+n is signed as "A n" and fails because the digest
    // must cover the name still escaped.
    const struct {
        const char* what;
        std::string path;
        std::string body;
        int status;
    } cases[] = {
        {"add signed with another secret", common::ADD_TIME_TARGET, common::FormEncode(SubmitFields(1, "Ann", "9", wrong)), 403},
        {"replace signed with another secret", common::REPLACE_TIME_TARGET,
         common::FormEncode(SubmitFields(1, "Ann", "9", wrong)), 403},
        {"add digest over the unescaped name", common::ADD_TIME_TARGET,
         common::FormEncode(
             {{"levelPost", "1"}, {"namePost", "A+n"}, {"timePost", "9"}, {"hashPost", common::Md5Hex("A n9" + SECRET)}}),
         403},
        {"find signed with another secret", common::FIND_TIME_TARGET, common::FormEncode(FindFields(1, wrong)), 403},
        {"table signed with another secret", common::READ_TIME_TARGET, common::FormEncode(TableFields(wrong)), 403},
        {"table digest over the raw secret", common::READ_TIME_TARGET, common::FormEncode({{"hashPost", common::Md5Hex(SECRET)}}),
         403},
        {"empty digest", common::FIND_TIME_TARGET, "levelPost=1&hashPost=", 403},
        {"no digest", common::ADD_TIME_TARGET, "levelPost=1&namePost=Ann&timePost=9", 400},
        {"no name", common::ADD_TIME_TARGET, "levelPost=1&timePost=9&hashPost=" + common::Md5Hex("9" + SECRET), 400},
        {"no level", common::FIND_TIME_TARGET, "hashPost=x", 400},
        {"field given twice", common::FIND_TIME_TARGET, "levelPost=1&levelPost=2&hashPost=" + common::Md5Hex("1" + SECRET), 400},
        {"broken escape", common::FIND_TIME_TARGET, "levelPost=%G1&hashPost=x", 400},
        {"empty body", common::READ_TIME_TARGET, "", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = Call("POST", c.path, c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, "error");
        // The client sees just "error"; the reason is kept in the note, which must not be empty.
        EXPECT_FALSE(reply.note.empty());
    }
    // All rows ran against the same store, so one look at the end shows a write by any of them.
    EXPECT_TRUE(store.Records(50).empty());
}

TEST_F(ServiceTest, RoutesAndMethods) {
    // The body is empty in each request, so 400 on a game address means that the route was found
    // and its form refused. A known path with the wrong method gives 405 and names the right one
    // in allow, which is otherwise empty. The query does not take part in the match, and run
    // numbers outside 1 to 50 are 404, not 400.
    const struct {
        const char* method;
        std::string target;
        int status;
        const char* allow;
    } cases[] = {
        {"POST", "/zarvel/find_time.php?", 400, ""},  // the game's address, query and all
        {"POST", "/zarvel/read_time.php", 400, ""},
        {"GET", "/zarvel/find_time.php?", 405, "POST"},
        {"PUT", "/zarvel/add_time.php?", 405, "POST"},
        {"POST", "/", 405, "GET"},
        {"GET", "/?anything", 200, ""},
        {"POST", "/zarvel/delete_time.php?", 404, ""},
        {"GET", "/../etc/passwd", 404, ""},
        {"GET", "/run/3", 404, ""},  // no record, so no run
        {"GET", "/run/0", 404, ""},
        {"GET", "/run/51", 404, ""},
        {"GET", "/run/abc", 404, ""},
        {"GET", "/run/", 404, ""},
        {"GET", "/run/3/../1", 404, ""},
        {"POST", "/run/3", 405, "GET"},
        {"GET", "/verified?x=1", 200, ""},
        {"POST", "/verified", 405, "GET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        const auto reply = Call(c.method, c.target, "");
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.allow, c.allow);
    }
}

// Encodes one code point in one to four bytes: the lead byte marks the length and each further
// byte carries six bits. For example 0x200B gives E2 80 8B and 0x1F3AE gives F0 9F 8E AE.
// Surrogates and values above 0x10FFFF are not checked for, so callers must pass real characters.
std::string Utf8(char32_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if (c < 0x800) return {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    if (c < 0x10000)
        return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    return {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
            static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
}

// A name in a table must show who holds the record: one that shows nothing,
// or that a bidirectional control makes read as something else, is refused
// like any other bad name (400 "error", its reason in the log note).
TEST_F(ServiceTest, NamesThatShowNothingOrMisleadAreRefused) {
    const char* const BLANK = "name shows nothing";
    const char* const BIDI = "name holds a bidirectional control";
    // One visible character is enough for a name to be stored, and blanks around it are kept. A
    // zero-width joiner is refused alone but accepted between two emoji. A bidirectional control
    // is refused even beside visible letters, and U+202E alone must be reported as such and not as
    // a name that shows nothing.
    const struct {
        std::string name;
        const char* refusal;  // null: stored
    } cases[] = {
        {"Ada Lovelace", nullptr},
        {" Ada ", nullptr},
        {"\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA", nullptr},            // Cyrillic
        {"Jos\xC3\xA9", nullptr},                                 // an accent
        {Utf8(0x1F3AE), nullptr},                                 // an emoji alone
        {Utf8(0x1F469) + Utf8(0x200D) + Utf8(0x1F4BB), nullptr},  // joined by a zero-width joiner
        {"e" + Utf8(0x0301), nullptr},                            // a combining accent
        {" ", BLANK},
        {"   ", BLANK},
        {Utf8(0x200B), BLANK},
        {Utf8(0x200C), BLANK},
        {Utf8(0x200D), BLANK},
        {Utf8(0x2060), BLANK},
        {Utf8(0xFEFF), BLANK},
        {Utf8(0x00AD), BLANK},                                // soft hyphen
        {Utf8(0x00A0) + Utf8(0x3000) + Utf8(0x2003), BLANK},  // other spaces
        {Utf8(0x3164), BLANK},                                // Hangul filler
        {Utf8(0xFE0F), BLANK},                                // a variation selector alone
        {Utf8(0xE0041), BLANK},                               // a tag character
        {" " + Utf8(0x200B) + " ", BLANK},
        {Utf8(0x202E) + "Ada", BIDI},
        {"Ada" + Utf8(0x202A), BIDI},
        {"Ada" + Utf8(0x202B), BIDI},
        {"Ada" + Utf8(0x202C), BIDI},
        {"Ada" + Utf8(0x202D), BIDI},
        {Utf8(0x2066) + "Ada" + Utf8(0x2069), BIDI},
        {Utf8(0x2067) + "Ada", BIDI},
        {Utf8(0x2068) + "Ada", BIDI},
        {"Ada" + Utf8(0x200E), BIDI},
        {"Ada" + Utf8(0x200F), BIDI},
        {Utf8(0x061C) + "Ada", BIDI},
        {Utf8(0x202E), BIDI},
    };
    // Each row needs a level without a record, since find must answer "zero" after a refusal. The
    // 32 rows fit into the 50 levels; past 50 the step below would return to level 1, which
    // already holds the first row's record.
    int level = 1;
    for (const auto& c : cases) {
        // Many of these names are invisible, so the trace shows them escaped.
        SCOPED_TRACE(common::UrlEscape(c.name));
        const auto reply = Post(common::ADD_TIME_TARGET, SubmitFields(level, c.name, "9.5", SECRET));
        const auto found = Post(common::FIND_TIME_TARGET, FindFields(level, SECRET));
        if (c.refusal) {
            EXPECT_EQ(reply.status, 400);
            EXPECT_EQ(reply.body, "error");
            EXPECT_EQ(reply.note, c.refusal);
            EXPECT_EQ(found.body, "zero");
        } else {
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.body, "ok");
            // These names hold no comma, so the second piece is the whole name and must come back
            // byte for byte. at() throws if the reply has too few pieces.
            EXPECT_EQ(Split(common::UrlUnescape(found.body), ',').at(1), c.name);
        }
        level = level % 50 + 1;
    }
}

// After the game unescapes a reply and splits it, every name must come back
// as three fields (find) and three pieces per row (table).
TEST_F(ServiceTest, RepliesStayParseableWhateverTheName) {
    // The characters that separate fields and rows come back as lookalikes: the comma as U+201A,
    // the hyphen as U+2010 and the semicolon as U+037E. A name that is literally %2C must stay so
    // after one unescape; a second one would turn it into a comma.
    const struct {
        std::string name;
        std::string shown;  // What the game shows after unescaping.
    } cases[] = {
        {"Ann Lee", "Ann Lee"},
        {"100% a+b", "100% a+b"},
        {"a,b",
         "a\xE2\x80\x9A"
         "b"},
        {"x-y", "x\xE2\x80\x90y"},
        {"p;q", "p\xCD\xBEq"},
        {"Zo\xC3\xAB \xF0\x9F\x8E\xAE", "Zo\xC3\xAB \xF0\x9F\x8E\xAE"},
        {"%2C", "%2C"},
    };
    // A level of its own for each row keeps all the records in the table, where they are later
    // compared with cases by position.
    int level = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Post(common::ADD_TIME_TARGET, SubmitFields(level, c.name, "7.25", SECRET)).body, "ok");

        const auto find = Post(common::FIND_TIME_TARGET, FindFields(level, SECRET));
        // Unescaping comes before splitting, as in the game, so a separator that was merely
        // escaped in the name would split it here and give more than three fields.
        const auto fields = Split(common::UrlUnescape(find.body), ',');
        ASSERT_EQ(fields.size(), 3u) << find.body;
        EXPECT_EQ(fields[0], std::to_string(level));
        EXPECT_EQ(fields[1], c.shown);
        EXPECT_EQ(fields[2], "7.25");
        ++level;
    }
    const auto table = Post(common::READ_TIME_TARGET, TableFields(SECRET));
    // A semicolon ends each row instead of standing between rows, so the split leaves an empty
    // last piece: 7 records give 8 pieces. It is checked and dropped before counting.
    auto rows = Split(common::UrlUnescape(table.body), ';');
    ASSERT_EQ(rows.back(), "");
    rows.pop_back();
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto pieces = Split(rows[i], '-');
        ASSERT_EQ(pieces.size(), 3u) << rows[i];
        EXPECT_EQ(pieces[1], cases[i].shown);
    }
}

TEST_F(ServiceTest, PageEscapesNames) {
    // The name holds all five characters that need escaping in HTML. The last check searches the
    // entire page, so the page's own markup must not use a plain <b> either.
    Post(common::ADD_TIME_TARGET, SubmitFields(2, "<b>&\"'", "3", SECRET));
    const auto page = Call("GET", "/", "");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("<td>2</td><td>&lt;b&gt;&amp;&quot;&#39;</td>"), std::string::npos) << page.body;
    EXPECT_EQ(page.body.find("<b>"), std::string::npos);
}

// A captured plain record, the same one sent again or its digest re-split
// into another name and time (the digest covers neither the level nor
// where the name ends), is refused as replayed on every level, for either
// store; the record it was taken from stays as it was.
class ReplayedRecordTest : public testing::TestWithParam<bool> {
protected:
    // The parameter chooses the store: true for Postgres, false for cached SQLite. GTEST_SKIP
    // returns from here and the test body does not run, so nobody touches the store and service
    // that are still unset. The scratch database must exist before its address is passed to the
    // store.
    void SetUp() override {
        if (GetParam()) {
            if (!ScratchPostgres::IsConfigured()) GTEST_SKIP() << ScratchPostgres::URL_VARIABLE << " not set";
            postgres.emplace();
            store = std::make_unique<PostgresRecordStore>(postgres->Url(), 4);
        } else {
            store = std::make_unique<CachedRecordStore>(std::make_unique<SqliteRecordStore>(directory.File("records.sqlite")));
        }
        service.emplace(*store, *SharedSecret::FromText(SECRET), 50, 2, log);
    }

    BestTimeService::Reply Post(const std::string& path, const Fields& fields) {
        std::promise<BestTimeService::Reply> reply;
        service->Handle({"POST", path, common::FormEncode(fields)},
                        [&](BestTimeService::Reply answer) { reply.set_value(std::move(answer)); });
        return reply.get_future().get();
    }

    // Gives "level,name,time" for a level with a record, such as "2,Bo,20", and "zero" for one
    // without.
    std::string Find(int level) { return common::UrlUnescape(Post(common::FIND_TIME_TARGET, FindFields(level, SECRET)).body); }

    // Members are destroyed from the last to the first: the service before its store, and the
    // store before the scratch database it is connected to.
    TempDirectory directory;
    ServerLog log{-1};
    std::optional<ScratchPostgres> postgres;
    std::unique_ptr<RecordStore> store;
    std::optional<BestTimeService> service;
};

TEST_P(ReplayedRecordTest, CapturedRecordIsTakenOnce) {
    // The digest covers Ada34.56789 and the secret. Ada3 with 4.56789 joins to the same text, so
    // the forged forms below pass the digest check and have to be caught as replays.
    const Fields captured = SubmitFields(2, "Ada", "34.56789", SECRET);
    // The same digest over other fields: captured[3] is its hashPost.
    auto forged = [&](const char* level, const char* namePost, const char* timePost) {
        return Fields{{"levelPost", level}, {"namePost", namePost}, {"timePost", timePost}, captured[3]};
    };
    std::string upperCase = captured[3].second;
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : upperCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The steps build on each other. The captured record may be sent again while it holds level 2,
    // but is a replay once Bo's 20 has beaten it. Ada's honest 30 on level 3 would lose to a
    // forged 4.56789 stored there, so its "ok" also shows that the forgery left nothing behind.
    // The split with .56789 gets 400 for its spelling. The upper-case digest must get 409:
    // changing its case must not make it look new.
    const struct {
        const char* what;
        std::string path;
        Fields fields;
        int status;
        const char* body;
    } steps[] = {
        {"the record", common::ADD_TIME_TARGET, captured, 200, "ok"},
        // Sent again while it is the level's record (a resend after a lost
        // answer): what the first send did, and nothing changes.
        {"the same record again", common::ADD_TIME_TARGET, captured, 200, "ok"},
        {"again as a replace", common::REPLACE_TIME_TARGET, captured, 200, "ok"},
        {"re-split on its level", common::REPLACE_TIME_TARGET, forged("2", "Ada3", "4.56789"), 409, "refused: replayed"},
        {"re-split on level 3", common::ADD_TIME_TARGET, forged("3", "Ada3", "4.56789"), 409, "refused: replayed"},
        {"re-split on level 7", common::ADD_TIME_TARGET, forged("7", "Ada3", "4.56789"), 409, "refused: replayed"},
        {"re-split on level 50", common::ADD_TIME_TARGET, forged("50", "Ada3", "4.56789"), 409, "refused: replayed"},
        {"moved to level 4", common::ADD_TIME_TARGET, forged("4", "Ada", "34.56789"), 409, "refused: replayed"},
        {"a split the game never writes", common::ADD_TIME_TARGET, forged("5", "Ada34", ".56789"), 400, "error"},
        {"another record of the holder", common::ADD_TIME_TARGET, SubmitFields(3, "Ada", "30", SECRET), 200, "ok"},
        {"a better time on level 2", common::REPLACE_TIME_TARGET, SubmitFields(2, "Bo", "20", SECRET), 200, "ok"},
        {"the captured record once beaten", common::ADD_TIME_TARGET, captured, 409, "refused: replayed"},
        {"its digest in upper case",
         common::ADD_TIME_TARGET,
         {captured[0], captured[1], captured[2], {"hashPost", upperCase}},
         409,
         "refused: replayed"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto reply = Post(step.path, step.fields);
        EXPECT_EQ(reply.status, step.status);
        EXPECT_EQ(reply.body, step.body);
    }
    // The replies alone do not prove what was stored, so the levels are read back: the honest
    // records stand, and the levels that saw only forgeries are empty.
    EXPECT_EQ(Find(2), "2,Bo,20");
    EXPECT_EQ(Find(3), "3,Ada,30");
    for (int level : {4, 5, 7, 50}) EXPECT_EQ(Find(level), "zero") << "level " << level;
}

// Bool() runs the test once with false and once with true. The names contain letters only, as
// googletest allows no blanks or punctuation in them.
INSTANTIATE_TEST_SUITE_P(Stores, ReplayedRecordTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Postgres" : "CachedSqlite"; });

}  // namespace
}  // namespace blockfall::server::test
