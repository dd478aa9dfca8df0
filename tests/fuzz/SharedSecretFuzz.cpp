// The secret file: any bytes are a secret or one readable refusal that
// never holds them; a secret is the file less its trailing line breaks,
// and it signs what the game signs with that text.
#include "FuzzText.h"
#include "SharedSecret.h"
#include "common/Md5.h"
#include "common/UrlText.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

// The secret file, made once and removed at exit.
struct SecretFile {
    std::string path = "/tmp/blockfall-fuzz-secret.XXXXXX";
    SecretFile() {
        const int fd = mkstemp(path.data());
        if (fd < 0) std::abort();
        close(fd);
    }
    ~SecretFile() { unlink(path.c_str()); }
};

const std::string& SecretPath() {
    static const SecretFile file;
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using blockfall::server::SharedSecret;
    const std::string content = fuzz::Text(data, size);
    {
        std::ofstream out(SecretPath(), std::ios::binary | std::ios::trunc);
        out << content;
    }
    std::string expected = content;
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();

    std::string error;
    const auto secret = SharedSecret::Load(SecretPath(), error);
    if (!secret) {
        FUZZ_CHECK(expected.empty(), "only a file of nothing but line breaks is refused");
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "a refusal is one line");
        FUZZ_CHECK(error.find(SecretPath()) != std::string::npos, "a refusal names the file");
        return 0;
    }
    FUZZ_CHECK(!expected.empty(), "a secret is never empty");
    const std::string signedText = "Ada12.5";
    FUZZ_CHECK(secret->Signs(signedText, common::Md5Hex(signedText + expected)), "the secret signs as the game does");
    FUZZ_CHECK(!secret->Signs(signedText, common::Md5Hex(signedText + expected + "\n")), "the line break is not signed");
    FUZZ_CHECK(secret->SignsTable(common::Md5Hex(common::UrlEscape(expected))), "the table digest is of the escaped secret");
    return 0;
}
