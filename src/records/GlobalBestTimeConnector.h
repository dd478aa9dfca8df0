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
// Wire form, shared with LoadFullSQRTable and the server (common/): a
// form-encoded POST; the level as decimal digits; a time as
// common::TimeText::WireText; a name URL-escaped once before it goes into its
// field (the form encoding escapes it again); the digests over the signed
// texts of common/BestTimeRequests.h; replies URL-unescaped as a whole before
// they are parsed.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace engine {
class Behaviour;
class HttpRequest;
class Replay;
}  // namespace engine

class GlobalBestTimeConnector {
public:
    static constexpr const char* errorTextNoConnection = "Error: Cannot resolve destination host";

    // Taken from engine::Settings when a request starts. The secret is only
    // ever hashed: never sent, logged or shown.
    static std::string secretKey;
    static std::string addTimeURL;
    static std::string findTimeURL;
    static std::string replaceTimeURL;

    static std::string phpOutput;   // the last find reply, unescaped
    static std::string globalName;  // from the last find reply with a record
    static float globalTime;        // seconds, from the same reply
    static bool isOnline;           // a find got through; false at start

    // Start the request routines on `instance`. Without a configured server
    // nothing is sent and the online flag stays as it is.
    static void FindTime(int level, engine::Behaviour& instance);
    // Add and replace carry `run`, the run that played `time`, as its proof
    // (common::RunField, with its own digest) when it is not empty and
    // compresses within the field's cap. They give back
    // the request (none without a server): its reply says what became of
    // the upload (ReadUploadReply), also after `instance` has gone.
    static std::shared_ptr<engine::HttpRequest> AddTime(int level, const std::string& name, float time,
                                                        engine::Behaviour& instance, const std::string& run = "");
    static std::shared_ptr<engine::HttpRequest> ReplaceTime(int level, const std::string& name, float time,
                                                            engine::Behaviour& instance, const std::string& run = "");

    // Asks for the run of the level's verified record (GET /run/LEVEL) and
    // gives it to `found` when it is a run of this level file and rules.
    // Never blocks; no server, no record or a bad reply: nothing happens.
    static void FindRun(int level, engine::Behaviour& instance, std::function<void(const engine::Replay&)> found);

    static engine::Routine FindTimeInSQL(int level);
    static engine::Routine AddTimeToSQL(std::shared_ptr<engine::HttpRequest> request);
    static engine::Routine ReplaceTimeInSQL(std::shared_ptr<engine::HttpRequest> request);

    // What became of an add or replace, from its reply.
    struct UploadOutcome {
        enum class Kind { Verified, Stored, Kept, Refused, Busy, NoConnection, Failed } kind = Kind::Failed;
        std::string code;  // for Refused: the server's reason ("wrong-time", "run-required", ...)
    };
    static UploadOutcome ReadUploadReply(const engine::HttpRequest& request);

    // Parses phpOutput after a find and calls the scene's LevelController
    // back (never for a story level). A reply that is neither "zero" nor a
    // "level,name,time" record with a number for the time is treated as
    // "error".
    static void ProcessPHPOutput();

    static bool GetOnlineStatus() { return isOnline; }

private:
    // Refreshes the secret and addresses from the settings; false when no
    // server is configured.
    static bool Configure();
    static std::shared_ptr<engine::HttpRequest> PostTime(const std::string& url, int level, const std::string& name, float time,
                                                         const std::string& run);
    static engine::Routine LogSubmit(std::shared_ptr<engine::HttpRequest> request, const char* storedLine);
};
