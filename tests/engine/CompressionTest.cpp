// How a run travels in a form field: base64 and zlib, both ways, and the
// texts a hostile peer may send instead.
#include "engine/Compression.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64Test, RoundTripsAnyBytesAndRefusesWhatIsNotBase64) {
    const std::string samples[] = {"", "f", "fo", "foo", "foob", "fooba", std::string("\0\xff\x80 bytes", 9)};
    for (const std::string& bytes : samples) {
        const std::string text = engine::Base64Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u) << text;
        EXPECT_EQ(engine::Base64Decode(text), bytes) << text;
    }
    EXPECT_EQ(engine::Base64Encode("foob"), "Zm9vYg==");
    const char* refused[] = {"Zm9vYg", "Zm9vYg=", "Zm9v\nYg==", "Zm9vY===", "Zm=vYg==", "=m9v", "Zm9vYg=A", "Zm9*"};
    for (const char* text : refused) EXPECT_FALSE(engine::Base64Decode(text).has_value()) << text;
}

TEST(ZlibTest, InflatesOnlyWholeStreamsWithinTheCap) {
    const std::string text(100000, 'r');
    const std::string compressed = engine::ZlibCompress(text);
    EXPECT_EQ(engine::ZlibDecompress(compressed, text.size()), text);
    EXPECT_FALSE(engine::ZlibDecompress(compressed, text.size() - 1).has_value()) << "past the cap";
    EXPECT_FALSE(engine::ZlibDecompress(compressed.substr(0, compressed.size() - 1), text.size()).has_value());
    EXPECT_FALSE(engine::ZlibDecompress(compressed + "x", text.size()).has_value()) << "bytes after the stream";
    EXPECT_FALSE(engine::ZlibDecompress("not zlib at all", 1000).has_value());
    EXPECT_FALSE(engine::ZlibDecompress("", 1000).has_value());
}

}  // namespace
