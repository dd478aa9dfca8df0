// The server's form bodies: any body is fields or refused; fields it keeps
// are unique, so a digest covers exactly one value of each.
#include <string_view>

#include "FormFields.h"
#include "FuzzText.h"
#include "common/UrlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body = fuzz::Text(data, size);
    auto form = blockfall::server::FormFields::Parse(body);
    if (!form) return 0;
    auto parsed = common::ParseForm(body);
    FUZZ_CHECK(parsed, "the form reader and the field list agree");
    for (const auto& [name, value] : *parsed) {
        const std::string* got = form->Get(name);
        FUZZ_CHECK(got && *got == value, "each field keeps its one value");
    }
    // What the game sends reads back the same.
    auto again = blockfall::server::FormFields::Parse(common::FormEncode(*parsed));
    FUZZ_CHECK(again, "an encoded form reads back");
    for (const auto& [name, value] : *parsed) FUZZ_CHECK(again->Get(name) && *again->Get(name) == value, "round trip");
    return 0;
}
