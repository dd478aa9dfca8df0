#pragma once

#include "Record.h"

#include <optional>
#include <string>
#include <vector>

namespace blockfall::server {

// Reply bodies exactly as the game parses them, after it URL-unescapes the
// whole reply: names are escaped (PlayerName::ForReply), the separators and
// times are written plain.
class ReplyText {
public:
    static constexpr const char* NO_RECORD = "zero";
    static constexpr const char* FAILED = "error";
    static constexpr const char* STORED = "ok";
    static constexpr const char* KEPT = "kept";
    static constexpr const char* VERIFIED = "ok verified";  // Stored, its run reproduced.
    static constexpr const char* BUSY = "busy";             // The verification queue is full.
    static constexpr const char* NO_RUN = "no run";

    // "refused: CODE": why a record with a run, or without one, was not taken.
    static std::string Refused(const std::string& code);

    // The levels whose record is verified, ascending, joined with ",".
    static std::string VerifiedLevels(const std::vector<Record>& records);

    // "zero", or "level,name,time".
    static std::string Find(const std::optional<Record>& record);

    // "level-name-time;" rows for levels 1 up to the highest with a record.
    // The game matches row k to level k + 1 by position, so a level without
    // a record gets the row "level--;"; no records at all is the empty text.
    // records must be in level order.
    static std::string Table(const std::vector<Record>& records);
};

}  // namespace blockfall::server
