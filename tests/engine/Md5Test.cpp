#include "common/Md5.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Md5Test, DigestsAreLowercaseHexOfTheBytes) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        // RFC 1321, appendix A.5.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
        // UTF-8 bytes as given, no byte-order mark.
        {"\xC3\xA9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
        // An add digest: escaped name, time text, secret.
        {"Ann+Lee12.5s3cret", "3adccab802298c305b075bdda14ded06"},
        // Bytes after a zero byte count too.
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;
}

}  // namespace
}  // namespace common
