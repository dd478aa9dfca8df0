#pragma once

#include "Record.h"

#include <string>
#include <string_view>

namespace blockfall::server {

// A record as a store reads it back. A row that breaks a rule the server
// holds every record it stores to (a damaged file, a row written by hand or
// by an older server with looser rules) is not answered with: it counts as
// no record, and any record submitted for its level replaces it.
class StoredRecord {
public:
    // Null when record may be answered with; otherwise why not, for a log
    // line (it never holds the name): a level below 1, a name the server
    // would refuse (PlayerName), or a time that is not a finite number of
    // seconds above 0 in single precision.
    static const char* Fault(const Record& record);

    // The one log line of a row left out: "WHERE: the record of level N is
    // left out: REASON".
    static std::string Note(std::string_view where, long long level, const char* reason);
};

}  // namespace blockfall::server
