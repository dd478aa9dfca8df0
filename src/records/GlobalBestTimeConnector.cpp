#include "records/GlobalBestTimeConnector.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "engine/Settings.h"
#include "engine/UrlText.h"
#include "levels/LevelController.h"
#include "records/MD5.h"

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

// A finite decimal number, "." as the decimal point, blanks around it allowed.
std::optional<float> ParseTime(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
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

void GlobalBestTimeConnector::AddTime(int level, const std::string& name, float time, engine::Behaviour& instance) {
    if (!Configure()) return;
    instance.StartRoutine(AddTimeToSQL(level, name, time));
}

void GlobalBestTimeConnector::ReplaceTime(int level, const std::string& name, float time,
                                          engine::Behaviour& instance) {
    if (!Configure()) return;
    instance.StartRoutine(ReplaceTimeInSQL(level, name, time));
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
    globalName = std::string(fields[1]);
    globalTime = *time;
    if (LevelController* controller = CallbackTarget()) {
        controller->SetGlobalName(globalName);
        controller->SetGlobalTime(globalTime);
        controller->SetGlobalTimeAvailable();
    }
}

engine::Routine GlobalBestTimeConnector::AddTimeToSQL(int level, std::string name, float time) {
    return SubmitTime(addTimeURL, level, std::move(name), time, "Time added to SQL database.");
}

engine::Routine GlobalBestTimeConnector::ReplaceTimeInSQL(int level, std::string name, float time) {
    return SubmitTime(replaceTimeURL, level, std::move(name), time, "Time replaced in SQL database.");
}

engine::Routine GlobalBestTimeConnector::SubmitTime(std::string url, int level, std::string name, float time,
                                                    const char* storedLine) {
    const std::string timeText = TimeText(time);
    const std::string escapedName = engine::UrlEscape(name);
    const std::string digest = MD5::Md5Sum(escapedName + timeText + secretKey);
    Log::Info(engine::FormatFloat(time));
    // Sent even when the level ends in this frame and takes the routine with
    // it: only the reply is dropped then.
    auto request = engine::Http().PostForm(url,
                                           {{engine::LEVEL_FIELD, std::to_string(level)},
                                            {engine::NAME_FIELD, escapedName},
                                            {engine::TIME_FIELD, timeText},
                                            {engine::HASH_FIELD, digest}},
                                           engine::HttpClient::WhenDropped::Finish);
    co_await engine::WaitUntil{[done = request.get()] { return done->IsDone(); }};
    if (!request->Error().empty()) {
        Log::Error("Error: " + request->Error());
    } else {
        Log::Info(storedLine);
    }
}
