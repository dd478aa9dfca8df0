#include "records/GlobalBestTimeConnector.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Compression.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Text.h"
#include "engine/input/Replay.h"
#include "engine/net/Http.h"
#include "engine/net/Settings.h"
#include "engine/net/UrlText.h"
#include "levels/LevelController.h"
#include "records/MD5.h"
#include "records/RunStore.h"

using engine::Log;

std::string GlobalBestTimeConnector::secretKey;
std::string GlobalBestTimeConnector::addTimeURL;
std::string GlobalBestTimeConnector::findTimeURL;
std::string GlobalBestTimeConnector::replaceTimeURL;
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
    if (text.empty() || end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return std::nanf("");
    if (error != std::errc()) return std::nullopt;
    return std::isfinite(value) && value > 0 ? value : std::nanf("");
}

// The reply's controller, unless it is a story level (which ignores global bests).
LevelController* CallbackTarget() {
    LevelController* controller = engine::Scenes().Active().FindObjectOfType<LevelController>();
    return controller && !controller->GetStoryLevel() ? controller : nullptr;
}

}  // namespace

std::string GlobalBestTimeConnector::TimeText(float time) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, time, std::chars_format::general, 7);
    std::string out(text, result.ptr);
    for (char& c : out) {
        if (c == 'e') c = 'E';
    }
    return out;
}

bool GlobalBestTimeConnector::Configure() {
    const engine::Settings& settings = engine::Settings::Current();
    secretKey = settings.secret;
    addTimeURL = settings.server + ADD_TIME_PATH;
    findTimeURL = settings.server + FIND_TIME_PATH;
    replaceTimeURL = settings.server + REPLACE_TIME_PATH;
    return settings.HasServer();
}

void GlobalBestTimeConnector::FindTime(int level, engine::Behaviour& instance) {
    if (!Configure()) return;
    instance.StartRoutine(FindTimeInSQL(level));
}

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
    found(run);
}
}  // namespace

void GlobalBestTimeConnector::FindRun(int level, engine::Behaviour& instance, std::function<void(const engine::Replay&)> found) {
    if (!Configure()) return;
    const std::string url = engine::Settings::Current().server + RUN_PATH + std::to_string(level);
    // A run is at most 4 MiB of text, as the server takes it.
    instance.StartRoutine(FindRunRoutine(engine::Http().Get(url, 4u << 20), level, std::move(found)));
}

engine::Routine GlobalBestTimeConnector::FindTimeInSQL(int level) {
    const std::string levelText = std::to_string(level);
    const std::string digest = MD5::Md5Sum(levelText + secretKey);
    auto request = engine::Http().PostForm(findTimeURL, {{engine::LEVEL_FIELD, levelText}, {engine::HASH_FIELD, digest}});
    co_await engine::WaitUntil{[done = request.get()] { return done->IsDone(); }};
    if (!request->Error().empty()) {
        const std::string message = "Error: " + request->Error();
        Log::Error(message);
        if (message == errorTextNoConnection) isOnline = false;
        co_return;
    }
    isOnline = true;
    phpOutput = engine::UrlUnescape(request->Text());
    ProcessPHPOutput();
}

void GlobalBestTimeConnector::ProcessPHPOutput() {
    if (phpOutput == "error") {
        Log::Error("Connection Error!");
        return;
    }
    if (phpOutput == "zero") {
        if (LevelController* controller = CallbackTarget()) controller->SetGlobalTimeOff();
        return;
    }
    Log::Info("Output: " + engine::LogExcerpt(phpOutput));
    const auto fields = engine::SplitText(phpOutput, ',');
    const std::optional<float> time = fields.size() >= 3 ? ParseTime(fields[2]) : std::nullopt;
    if (!time) {
        // Not a record: what the server would have meant by "error".
        Log::Error("Connection Error!");
        return;
    }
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

std::string GlobalBestTimeConnector::RunField(const std::string& run) {
    const std::string compressed = engine::ZlibCompress(run);
    if (compressed.empty() || compressed.size() > MAX_RUN_FIELD_BYTES) return {};
    return engine::Base64Encode(compressed);
}

std::string GlobalBestTimeConnector::RunDigest(const std::string& level, const std::string& escapedName,
                                               const std::string& timeText, const std::string& runField) {
    return MD5::Md5Sum(level + "\n" + escapedName + "\n" + timeText + "\n" + runField + secretKey);
}

std::shared_ptr<engine::HttpRequest> GlobalBestTimeConnector::PostTime(const std::string& url, int level, const std::string& name,
                                                                       float time, const std::string& run) {
    const std::string levelText = std::to_string(level);
    const std::string timeText = TimeText(time);
    const std::string escapedName = engine::UrlEscape(name);
    const std::string digest = MD5::Md5Sum(escapedName + timeText + secretKey);
    Log::Info(engine::FormatFloat(time));
    std::vector<std::pair<std::string, std::string>> fields = {{engine::LEVEL_FIELD, levelText},
                                                               {engine::NAME_FIELD, escapedName},
                                                               {engine::TIME_FIELD, timeText},
                                                               {engine::HASH_FIELD, digest}};
    if (const std::string runField = run.empty() ? std::string() : RunField(run); !runField.empty()) {
        fields.emplace_back("runPost", runField);
        fields.emplace_back("runHashPost", RunDigest(levelText, escapedName, timeText, runField));
    }
    // Sent even when the level ends in this frame and takes the routine with
    // it: only the reply is dropped then.
    return engine::Http().PostForm(url, fields, engine::HttpClient::WhenDropped::Finish);
}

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
    if (request.Status() == 0) return {Kind::NoConnection, {}};
    std::string body = engine::UrlUnescape(request.Text());
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' ')) body.pop_back();
    if (request.Status() == 503 || body == "busy") return {Kind::Busy, {}};
    if (body.rfind("refused: ", 0) == 0) {
        std::string code = body.substr(9);
        code = code.substr(0, code.find_first_of(": "));
        return {Kind::Refused, code};
    }
    if (request.Status() >= 400) return {Kind::Failed, {}};
    if (body == "ok verified") return {Kind::Verified, {}};
    if (body == "ok") return {Kind::Stored, {}};
    if (body == "kept") return {Kind::Kept, {}};
    return {Kind::Failed, {}};
}
