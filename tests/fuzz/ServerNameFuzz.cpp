// Holder names: any bytes are accepted or refused with a reason, and an
// accepted name, once the game unescapes the reply, is still a valid name
// and holds none of the reply's separators.
#include "FuzzText.h"
#include "PlayerName.h"
#include "common/UrlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = fuzz::Text(data, size);
    const char* reason = nullptr;
    if (!blockfall::server::PlayerName::IsValid(name, reason)) {
        FUZZ_CHECK(reason && *reason, "a refused name has a reason");
        return 0;
    }
    const std::string shown = common::UrlUnescape(blockfall::server::PlayerName::ForReply(name));
    FUZZ_CHECK(shown.find_first_of(",-;") == std::string::npos, "a name in a reply cannot split it");
    FUZZ_CHECK(blockfall::server::PlayerName::IsValid(shown, reason), "a name in a reply is a valid name");
    return 0;
}
