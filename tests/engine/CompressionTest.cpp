// The run's travel form: zlib and base64 round-trip any bytes, and what
// comes from outside is refused when it is not whole or would grow past its cap.
#include <gtest/gtest.h>

#include "common/Compression.h"

TEST(Compression, RoundTripsAndRefusesWhatIsNotWhole) {
    std::string bytes;
    // 7919 is odd, so its multiples modulo 256 (0, 239, 222, ...) pass through every byte value,
    // zero included, before they repeat.
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 256);
    // Lengths 0 to 3 meet each padding case of base64: none, two signs, one sign, none.
    for (const std::string& text : {std::string(), std::string("a"), std::string("ab"), std::string("abc"), bytes}) {
        SCOPED_TRACE(text.size());
        const std::string packed = common::ZlibCompress(text);
        // A refusal becomes "?", which equals none of the texts and so fails the comparison.
        EXPECT_EQ(common::ZlibDecompress(packed, 1 << 20).value_or("?"), text);
        EXPECT_EQ(common::Base64Decode(common::Base64Encode(text)).value_or("?"), text);
        EXPECT_EQ(common::Base64Encode(text).size() % 4, 0u) << "padded";
    }
    EXPECT_EQ(common::Base64Encode("Man"), "TWFu");
    EXPECT_EQ(common::Base64Encode("Ma"), "TWE=");
    EXPECT_EQ(common::Base64Encode("M"), "TQ==");

    const std::string packed = common::ZlibCompress(std::string(100000, 'x'));
    struct Case {
        const char* what;
        std::string stream;
        size_t cap;
    } refused[] = {
        {"over the cap", packed, 99999},
        {"cut short", packed.substr(0, packed.size() / 2), 1 << 20},
        {"trailing bytes", packed + "x", 1 << 20},
        {"not zlib", "hello", 1 << 20},
        {"empty", "", 1 << 20},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(common::ZlibDecompress(c.stream, c.cap));
    }
    EXPECT_TRUE(common::ZlibDecompress(packed, 100000)) << "exactly at the cap";
    // Padding that is missing, misplaced or too long, a foreign sign, a line break, a second group
    // after a padded one: the whole text must be refused, not decoded up to the fault.
    for (const char* text : {"TWF", "TW=u", "T===", "TWFu!", "TWE=TWFu", "TQ=A", "TW\nu", "=WFu"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(common::Base64Decode(text));
    }
}
