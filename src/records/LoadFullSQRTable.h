#pragma once
// The whole best-time table, fetched from the best-time server each time
// the start screen opens and kept in three parallel columns for the rest of
// the run (the level selection reads them). Static state only.
//
// Beside it, the levels whose record the server has verified by replaying
// its run (GET /verified: the level numbers, comma-separated, ascending).
//
// Reply: rows ended by ";", each "level-name-time". Row k (from 0) belongs
// to level ID k + 1; a level without a record has a row with an empty name
// and time. The wire conventions are GlobalBestTimeConnector's.
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {
class Behaviour;
}

class LoadFullSQRTable {
public:
    static constexpr int maxNumbersOfLevels = 50;

    // Taken from engine::Settings when a download starts; the secret is only
    // ever hashed.
    static std::string secretKey;
    static std::string readTimeURL;

    static std::string phpOutput;  // the last table reply, unescaped

    // The columns joined with ";" while a reply is parsed.
    static std::string levelsString;
    static std::string namesStrting;
    static std::string timesString;

    // The last table received; all three empty until the first one of the
    // run has arrived (a received table has at least one entry).
    static std::vector<std::string> levels;
    static std::vector<std::string> names;
    static std::vector<std::string> times;  // decimal text, "" for a level without a record
    static int maxStoredLevels;
    // Levels whose global record is verified, ascending; empty until a
    // list has arrived (or when the server keeps none).
    static std::vector<int> verifiedLevels;
    static bool IsVerified(int level);

    // ClearStrings, then the download as a timed routine of `instance`.
    // Without a configured server nothing is sent and the columns stay.
    static void LoadTimes(engine::Behaviour& instance);
    static void ClearStrings();
    static engine::Routine ReadTimes();
    static void OperatePHPString(const std::string& input);
    static engine::Routine ReadVerified();
    // A /verified reply; false (and nothing changed) when it is not a list
    // of level numbers, with the position of the first fault in `error`.
    static bool ParseVerified(const std::string& text, std::vector<int>& out, std::string& error);

    static bool HasTable() { return !levels.empty(); }
};
