/*
 * Checks level, time and name in that order, stopping at the first broken rule, and words the log
 * line.
 */
#include "StoredRecord.h"

#include "PlayerName.h"

#include <cmath>

namespace blockfall::server {

const char* StoredRecord::Fault(const Record& record) {
    if (record.level < 1) return "level is below 1";
    if (!std::isfinite(record.time) || !(record.time > 0.0f)) return "time is not a number of seconds above 0";
    const char* reason = nullptr;
    if (!PlayerName::IsValid(record.name, reason)) return reason;
    return nullptr;
}

std::string StoredRecord::Note(std::string_view where, long long level, const char* reason) {
    // reason must not be null: Fault's null result cannot be passed here.
    return std::string(where) + ": the record of level " + std::to_string(level) + " is left out: " + reason;
}

}  // namespace blockfall::server
