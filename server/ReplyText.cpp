/*
 * Turns records and refusal codes into reply bodies. Find and Table escape the names but add the
 * separators as they are.
 */
#include "ReplyText.h"

#include "PlayerName.h"

#include "common/TimeText.h"

namespace blockfall::server {

std::string ReplyText::Find(const std::optional<Record>& record) {
    if (!record) return NO_RECORD;
    return std::to_string(record->level) + "," + PlayerName::ForReply(record->name) + "," +
           common::TimeText::Format(record->time);
}

std::string ReplyText::Table(const std::vector<Record>& records) {
    std::string table;
    int nextLevel = 1;
    for (const Record& record : records) {
        if (record.level < nextLevel) continue;  // Out of order or repeated: ignored.
        // Levels 2 and 4 give "1--;", the row of 2, "3--;" and the row of 4. A second record of
        // level 2 is skipped, as nextLevel is 3 by then.
        for (; nextLevel < record.level; ++nextLevel) table += std::to_string(nextLevel) + "--;";
        table += std::to_string(record.level) + "-" + PlayerName::ForReply(record.name) + "-" +
                 common::TimeText::Format(record.time) + ";";
        nextLevel = record.level + 1;
    }
    return table;
}

std::string ReplyText::Refused(const std::string& code) { return "refused: " + code; }

std::string ReplyText::VerifiedLevels(const std::vector<Record>& records) {
    std::string levels;
    for (const Record& record : records) {
        if (!record.verified) continue;
        // Tests the text, not the position, so unverified records at the front leave no leading
        // comma.
        if (!levels.empty()) levels += ',';
        levels += std::to_string(record.level);
    }
    return levels;
}

}  // namespace blockfall::server
