/*
 * Pins down URL escaping and form encoding with tables of inputs and exact expected outputs.
 * Escaping is checked first, then lenient and strict unescaping over the same rows, then a round
 * trip of all byte values. The form test encodes a field list, parses it back, and ends with odd
 * and malformed bodies.
 */
#include "common/UrlText.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(UrlTextTest, EscapeKeepsLettersAndDigitsOnly) {
    const struct {
        // A std::string, because the "\0\n" row passes its length of 2; a plain char pointer would
        // end at the NUL.
        std::string text;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"Ann99", "Ann99"},
        {"Ann Lee", "Ann+Lee"},
        {"a+b", "a%2Bb"},
        {"100%", "100%25"},
        {"-_.~*", "%2D%5F%2E%7E%2A"},
        {"a,b;c&d=e", "a%2Cb%3Bc%26d%3De"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("\0\n", 2), "%00%0A"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEscape(c.text), c.escaped) << c.text;
}

TEST(UrlTextTest, UnescapeUndoesEscapesAndKeepsBrokenOnes) {
    const struct {
        const char* text;
        std::string plain;
        bool wellFormed;
    } cases[] = {
        {"Ann+Lee", "Ann Lee", true},
        {"%41%62", "Ab", true},
        {"%c3%a9", "\xC3\xA9", true},
        {"100%25", "100%", true},
        {"1-Ann-12.5;2--;", "1-Ann-12.5;2--;", true},
        {"%", "%", false},
        {"%4", "%4", false},
        {"50%", "50%", false},
        {"%zz%41", "%zzA", false},
        {"%00", std::string("\0", 1), true},
    };
    for (const auto& c : cases) {
        // The lenient form is compared on malformed rows too: "%zz%41" keeps "%zz" but still
        // decodes "%41" to "A".
        EXPECT_EQ(UrlUnescape(c.text), c.plain) << c.text;
        EXPECT_EQ(UrlUnescapeStrict(c.text).has_value(), c.wellFormed) << c.text;
        if (c.wellFormed) {
            EXPECT_EQ(*UrlUnescapeStrict(c.text), c.plain) << c.text;
        }
    }
}

TEST(UrlTextTest, EveryByteSurvivesEscapeAndUnescape) {
    std::string everyByte;
    // The counter is an int because an 8-bit one would wrap before reaching 256.
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
    EXPECT_EQ(UrlUnescape(UrlEscape(everyByte)), everyByte);
}

TEST(UrlTextTest, FormsEncodeAndParseInOrder) {
    const FormFieldList fields{{"levelPost", "3"}, {"namePost", "Ann+Lee"}, {"x y", "a&b=c"}};
    const std::string body = FormEncode(fields);
    EXPECT_EQ(body, "levelPost=3&namePost=Ann%2BLee&x+y=a%26b%3Dc");
    EXPECT_EQ(ParseForm(body), fields);

    const struct {
        const char* body;
        // An empty list is a valid form without fields, while nullopt means one bad escape, in a
        // name or a value, rejected the whole body.
        std::optional<FormFieldList> fields;
    } cases[] = {
        {"", FormFieldList{}},
        {"a=1&&b", FormFieldList{{"a", "1"}, {"b", ""}}},
        {"a=1=2", FormFieldList{{"a", "1=2"}}},
        {"a=1&b=%2", std::nullopt},
        {"%ZZ=1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseForm(c.body), c.fields) << c.body;
}

}  // namespace
}  // namespace common
