#pragma once

#include "Record.h"
#include "SharedSecret.h"

#include <string>
#include <string_view>

namespace blockfall::server {

// The digest an add or replace is signed with (hashPost): the escaped name
// and the time text, with no separator and no level, then the secret. The
// game speaks it, so it stays; that it can be moved to another level, or
// split anew into another name and time, is why each is taken only once.
class RecordDigest {
public:
    // Lowercase hex, whatever case the request used.
    static std::string Of(const SharedSecret& secret, std::string_view namePost, std::string_view timePost);

    // The digest the game signed a stored record with: its name escaped as
    // the game escapes, its time in the game's text.
    static std::string Of(const SharedSecret& secret, const Record& record);
};

}  // namespace blockfall::server
