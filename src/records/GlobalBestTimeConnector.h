#pragma once
// Client of the best-time server's per-level requests: find the level's
// global best when the level starts, add the level's first record, replace
// a beaten one. Static state only: it lives for the whole run and survives
// scene changes.
//
// Each request runs as a timed routine of the behaviour that asked for it
// (the level controller), so it ends with that behaviour: a reply that comes
// after the level was left is never processed, and dropping the routine
// drops the transfer.
//
// Wire form, shared with LoadFullSQRTable: a form-encoded POST; the level as
// decimal digits; a time as TimeText; a name URL-escaped once before it goes
// into its field (the form encoding escapes it again); "hashPost" the MD5 of
// some field values followed by the secret; replies URL-unescaped as a whole
// before they are parsed.
#include <string>

#include "engine/BestTimeRequests.h"
#include "engine/Routine.h"

namespace engine {
class Behaviour;
}

class GlobalBestTimeConnector {
public:
    static constexpr const char* errorTextNoConnection = "Error: Cannot resolve destination host";
    static constexpr const char* ADD_TIME_PATH = engine::ADD_TIME_TARGET;
    static constexpr const char* FIND_TIME_PATH = engine::FIND_TIME_TARGET;
    static constexpr const char* REPLACE_TIME_PATH = engine::REPLACE_TIME_TARGET;

    // Taken from engine::Settings when a request starts. The secret is only
    // ever hashed: never sent, logged or shown.
    static std::string secretKey;
    static std::string addTimeURL;
    static std::string findTimeURL;
    static std::string replaceTimeURL;

    static std::string phpOutput;  // the last find reply, unescaped
    static std::string globalName; // from the last find reply with a record
    static float globalTime;       // seconds, from the same reply
    static bool isOnline;          // a find got through; false at start

    // Start the request routines on `instance`. Without a configured server
    // nothing is sent and the online flag stays as it is.
    static void FindTime(int level, engine::Behaviour& instance);
    static void AddTime(int level, const std::string& name, float time, engine::Behaviour& instance);
    static void ReplaceTime(int level, const std::string& name, float time, engine::Behaviour& instance);

    static engine::Routine FindTimeInSQL(int level);
    static engine::Routine AddTimeToSQL(int level, std::string name, float time);
    static engine::Routine ReplaceTimeInSQL(int level, std::string name, float time);

    // Parses phpOutput after a find and calls the scene's LevelController
    // back (never for a story level). A reply that is neither "zero" nor a
    // "level,name,time" record with a number for the time is treated as
    // "error".
    static void ProcessPHPOutput();

    static bool GetOnlineStatus() { return isOnline; }

    // A time as it travels: the general format with at most seven
    // significant digits, "." as the decimal point, no trailing zeros
    // ("12.34568", "7.5", "10", "1.234568E+07", "1E-05").
    static std::string TimeText(float time);

private:
    // Refreshes the secret and addresses from the settings; false when no
    // server is configured.
    static bool Configure();
    static engine::Routine SubmitTime(std::string url, int level, std::string name, float time,
                                      const char* storedLine);
};
