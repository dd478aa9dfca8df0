#include "PlayerName.h"

#include "common/NameText.h"
#include "common/UrlText.h"

namespace blockfall::server {

bool PlayerName::IsValid(std::string_view name, const char*& reason) {
    const char* fault = common::NameFault(name);
    if (fault) reason = fault;
    return !fault;
}

std::string PlayerName::ForReply(std::string_view name) {
    // The client splits a find reply at "," and table rows at "-" and ";"
    // after unescaping the whole reply, so escaping alone cannot protect
    // these three. The stored name keeps them; only replies show look-alikes:
    // "," -> U+201A, "-" -> U+2010, ";" -> U+037E.
    std::string shown;
    shown.reserve(name.size() + 8);
    for (char c : name) {
        switch (c) {
            case ',': shown += "\xE2\x80\x9A"; break;
            case '-': shown += "\xE2\x80\x90"; break;
            case ';': shown += "\xCD\xBE"; break;
            default: shown.push_back(c); break;
        }
    }
    return common::UrlEscape(shown);
}

}  // namespace blockfall::server
