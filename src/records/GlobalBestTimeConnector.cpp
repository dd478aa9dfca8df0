/*
 * Fetches, submits and interprets global best times and their recorded runs over HTTP. Each
 * request refreshes the server settings first, then starts a routine on the caller's behaviour
 * that waits for the reply. A find reply passes through the static phpOutput into
 * ProcessPHPOutput, which updates the static record and the level's controller. Add and replace
 * share PostTime for the signed form and LogSubmit for the log, while ReadUploadReply sorts a
 * finished upload's answer into an outcome. A run download hands its result to a callback instead.
 */
#include "records/GlobalBestTimeConnector.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "common/BestTimeRequests.h"
#include "common/RunField.h"
#include "common/TimeText.h"
#include "common/UrlText.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Text.h"
#include "engine/input/Replay.h"
#include "engine/net/Http.h"
#include "engine/net/Settings.h"
#include "levels/LevelController.h"
#include "records/RunStore.h"

using engine::Log;

std::string GlobalBestTimeConnector::secretKey;
std::string GlobalBestTimeConnector::addTimeURL;
std::string GlobalBestTimeConnector::findTimeURL;
std::string GlobalBestTimeConnector::replaceTimeURL;
// Shared by all callers: a later find reply overwrites the text, name and time of an earlier one,
// whichever level it was for.
std::string GlobalBestTimeConnector::phpOutput;
std::string GlobalBestTimeConnector::globalName;
float GlobalBestTimeConnector::globalTime = 0;
bool GlobalBestTimeConnector::isOnline = false;

namespace {

// The time field of a find reply, blanks around it allowed: no value when it
// is not a number at all; a number that is no time a run can take (zero,
// negative, not finite, too large for a float) reads as NaN.
std::optional<float> ParseTime(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "12.5" passes, "12.5s" stops at the "s" and gives no
    // value. This comes before the range check, so "1e99" is read to its end and then becomes NaN.
    if (text.empty() || end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return std::nanf("");
    if (error != std::errc()) return std::nullopt;
    // from_chars also accepts "inf" and "nan", hence the finite test beside the sign test.
    return std::isfinite(value) && value > 0 ? value : std::nanf("");
}

// The reply's controller, unless it is a story level (which ignores global bests).
LevelController* CallbackTarget() {
    // Looked up when the reply is handled, not when the request is sent, so no controller pointer
    // is held across the wait.
    LevelController* controller = engine::Scenes().Active().FindObjectOfType<LevelController>();
    return controller && !controller->GetStoryLevel() ? controller : nullptr;
}

}  // namespace

// Runs at the start of every public request, so changed settings apply to the next one. The fields
// are filled even without a server; only the result tells callers whether to go on.
bool GlobalBestTimeConnector::Configure() {
    const engine::Settings& settings = engine::Settings::Current();
    secretKey = settings.secret;
    addTimeURL = settings.server + common::ADD_TIME_TARGET;
    findTimeURL = settings.server + common::FIND_TIME_TARGET;
    replaceTimeURL = settings.server + common::REPLACE_TIME_TARGET;
    return settings.HasServer();
}

void GlobalBestTimeConnector::FindTime(int level, engine::Behaviour& instance) {
    if (!Configure()) return;
    instance.StartRoutine(FindTimeInSQL(level));
}

// The returned request is shared with the logging routine, so the caller can follow it to its end
// as well. Null means that no server is set and nothing was sent.
std::shared_ptr<engine::HttpRequest> GlobalBestTimeConnector::AddTime(int level, const std::string& name, float time,
                                                                      engine::Behaviour& instance, const std::string& run) {
    if (!Configure()) return nullptr;
    auto request = PostTime(addTimeURL, level, name, time, run);
    instance.StartRoutine(AddTimeToSQL(request));
    return request;
}

std::shared_ptr<engine::HttpRequest> GlobalBestTimeConnector::ReplaceTime(int level, const std::string& name, float time,
                                                                          engine::Behaviour& instance, const std::string& run) {
    if (!Configure()) return nullptr;
    auto request = PostTime(replaceTimeURL, level, name, time, run);
    instance.StartRoutine(ReplaceTimeInSQL(request));
    return request;
}

namespace {
engine::Routine FindRunRoutine(std::shared_ptr<engine::HttpRequest> request, int level,
                               std::function<void(const engine::Replay&)> found) {
    // The raw pointer stays valid during the wait because the routine's own request parameter
    // keeps the object alive.
    co_await engine::WaitUntil{[done = request.get()] { return done->IsDone(); }};
    // 404 "no run": the record is not verified, or there is none.
    if (!request->Error().empty() || request->Status() != 200) co_return;
    engine::Replay run;
    std::string error;
    const std::string origin = "run of level " + std::to_string(level) + " from the server";
    if (!engine::Replay::Parse(request->Text(), origin, run, error)) {
        Log::Warning(error);
        co_return;
    }
    if (!RunStore::Fits(run, level)) {
        Log::Warning(origin + ": made on another version of the level or the rules; not shown");
        co_return;
    }
    // Reached only after a plain 200 reply that parses and fits the level. On any other outcome
    // the callback is not called at all, so a caller must not depend on hearing back.
    found(run);
}
}  // namespace

void GlobalBestTimeConnector::FindRun(int level, engine::Behaviour& instance, std::function<void(const engine::Replay&)> found) {
    if (!Configure()) return;
    const std::string url = engine::Settings::Current().server + common::RUN_TARGET + std::to_string(level);
    // A run is at most as long as the server takes it.
    instance.StartRoutine(FindRunRoutine(engine::Http().Get(url, common::RunField::MAX_TEXT_BYTES), level, std::move(found)));
}

engine::Routine GlobalBestTimeConnector::FindTimeInSQL(int level) {
    const std::string levelText = std::to_string(level);
    // The digest is made from the same level text that is sent; formatting the two separately
    // could let them drift apart.
    const std::string digest = common::Sign(common::FindSignedText(levelText), secretKey);
    auto request = engine::Http().PostForm(findTimeURL, {{common::LEVEL_FIELD, levelText}, {common::HASH_FIELD, digest}});
    co_await engine::WaitUntil{[done = request.get()] { return done->IsDone(); }};
    if (!request->Error().empty()) {
        const std::string message = "Error: " + request->Error();
        Log::Error(message);
        // Only the no-connection message clears the flag; other errors leave it as it was. The
        // comparison includes the "Error: " prefix, so the constant has to contain it too.
        if (message == errorTextNoConnection) isOnline = false;
        co_return;
    }
    isOnline = true;
    phpOutput = common::UrlUnescape(request->Text());
    ProcessPHPOutput();
}

void GlobalBestTimeConnector::ProcessPHPOutput() {
    if (phpOutput == "error") {
        Log::Error("Connection Error!");
        return;
    }
    // "zero" is a valid answer, no record yet, and tells the controller so. "error" above leaves
    // the controller untouched.
    if (phpOutput == "zero") {
        if (LevelController* controller = CallbackTarget()) controller->SetGlobalTimeOff();
        return;
    }
    Log::Info("Output: " + engine::LogExcerpt(phpOutput));
    const auto fields = engine::SplitText(phpOutput, ',');
    // "7,hero,12.5" gives the name "hero" and the time 12.5. The first field is not read, fields
    // after the third are ignored, and fewer than three count as no record.
    const std::optional<float> time = fields.size() >= 3 ? ParseTime(fields[2]) : std::nullopt;
    if (!time) {
        // Not a record: what the server would have meant by "error".
        Log::Error("Connection Error!");
        return;
    }
    // NaN is ParseTime's mark for a number that cannot be a time. It needs isnan, since NaN
    // compares unequal even to itself.
    if (std::isnan(*time)) {
        // No run beats a time like "-1" or "0": such a record would only
        // keep the player's own time from being offered.
        Log::Warning("find reply: time \"" + engine::LogExcerpt(fields[2]) +
                     "\" is not a positive finite time; taken as no record");
        if (LevelController* controller = CallbackTarget()) controller->SetGlobalTimeOff();
        return;
    }
    globalName = std::string(fields[1]);
    globalTime = *time;
    if (LevelController* controller = CallbackTarget()) {
        // Name and time go in before the record is announced as available, so the controller has
        // both by then.
        controller->SetGlobalName(globalName);
        controller->SetGlobalTime(globalTime);
        controller->SetGlobalTimeAvailable();
    }
}

engine::Routine GlobalBestTimeConnector::AddTimeToSQL(std::shared_ptr<engine::HttpRequest> request) {
    return LogSubmit(std::move(request), "Time added to SQL database.");
}

engine::Routine GlobalBestTimeConnector::ReplaceTimeInSQL(std::shared_ptr<engine::HttpRequest> request) {
    return LogSubmit(std::move(request), "Time replaced in SQL database.");
}

std::shared_ptr<engine::HttpRequest> GlobalBestTimeConnector::PostTime(const std::string& url, int level, const std::string& name,
                                                                       float time, const std::string& run) {
    const std::string levelText = std::to_string(level);
    // Time and escaped name are each built once and used for both the digest and the form, so what
    // is signed is exactly what is sent.
    const std::string timeText = common::TimeText::WireText(time);
    const std::string escapedName = common::UrlEscape(name);
    const std::string digest = common::Sign(common::RecordSignedText(escapedName, timeText), secretKey);
    Log::Info(engine::FormatFloat(time));
    std::vector<std::pair<std::string, std::string>> fields = {{common::LEVEL_FIELD, levelText},
                                                               {common::NAME_FIELD, escapedName},
                                                               {common::TIME_FIELD, timeText},
                                                               {common::HASH_FIELD, digest}};
    // An empty result from ForUpload drops both run fields, and the time is still submitted
    // without them.
    if (const std::string runField = run.empty() ? std::string() : common::RunField::ForUpload(run); !runField.empty()) {
        fields.emplace_back(common::RUN_FIELD, runField);
        // This digest takes in level, name and time besides the run, which ties the run to this
        // one record.
        fields.emplace_back(common::RUN_HASH_FIELD,
                            common::Sign(common::RunSignedText(levelText, escapedName, timeText, runField), secretKey));
    }
    // Sent even when the level ends in this frame and takes the routine with
    // it: only the reply is dropped then.
    return engine::Http().PostForm(url, fields, engine::HttpClient::WhenDropped::Finish);
}

// storedLine is kept as a bare pointer across the wait, so pass a string literal, as both callers
// do. The line is logged whenever the request has no error, whatever the reply says;
// ReadUploadReply is what tells the outcomes apart.
engine::Routine GlobalBestTimeConnector::LogSubmit(std::shared_ptr<engine::HttpRequest> request, const char* storedLine) {
    co_await engine::WaitUntil{[done = request.get()] { return done->IsDone(); }};
    if (!request->Error().empty()) {
        Log::Error("Error: " + request->Error());
    } else {
        Log::Info(storedLine);
    }
}

GlobalBestTimeConnector::UploadOutcome GlobalBestTimeConnector::ReadUploadReply(const engine::HttpRequest& request) {
    using Kind = UploadOutcome::Kind;
    // Status 0 is taken as no reply at all, so the text is not looked at.
    if (request.Status() == 0) return {Kind::NoConnection, {}};
    // Unescaping comes before the trimming, so an escaped line break at the end is removed too and
    // the exact comparisons below still match.
    std::string body = common::UrlUnescape(request.Text());
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' ')) body.pop_back();
    if (request.Status() == 503 || body == "busy") return {Kind::Busy, {}};
    // Tested before the general 400 check, so a refusal sent with an error status keeps its code.
    // The prefix is 9 characters long; "refused: stale: level 4" leaves "stale: level 4", cut at
    // the first colon or blank to "stale".
    if (body.rfind("refused: ", 0) == 0) {
        std::string code = body.substr(9);
        code = code.substr(0, code.find_first_of(": "));
        return {Kind::Refused, code};
    }
    if (request.Status() >= 400) return {Kind::Failed, {}};
    if (body == "ok verified") return {Kind::Verified, {}};
    if (body == "ok") return {Kind::Stored, {}};
    if (body == "kept") return {Kind::Kept, {}};
    // An unknown text counts as failed even with a good status, so a new server answer needs its
    // own line above.
    return {Kind::Failed, {}};
}
