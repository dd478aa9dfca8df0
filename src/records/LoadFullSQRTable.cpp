/*
 * Downloads the best-time table and the list of verified levels, and turns both into static data
 * that other code reads. LoadTimes takes the settings, then starts two independent routines:
 * ReadTimes hands its reply to OperatePHPString, which fills the joined strings and splits them
 * into the parallel vectors, while ReadVerified hands its reply to ParseVerified. The two routines
 * write separate fields, so their replies may arrive in either order.
 */
#include "records/LoadFullSQRTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "common/BestTimeRequests.h"
#include "common/UrlText.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Text.h"
#include "engine/net/Http.h"
#include "engine/net/Settings.h"

using engine::Log;

std::string LoadFullSQRTable::secretKey;
std::string LoadFullSQRTable::readTimeURL;
std::string LoadFullSQRTable::phpOutput;
std::string LoadFullSQRTable::levelsString;
std::string LoadFullSQRTable::namesStrting;
std::string LoadFullSQRTable::timesString;
std::vector<std::string> LoadFullSQRTable::levels;
std::vector<std::string> LoadFullSQRTable::names;
std::vector<std::string> LoadFullSQRTable::times;
std::vector<int> LoadFullSQRTable::verifiedLevels;
int LoadFullSQRTable::maxStoredLevels = 0;

namespace {

// A full table of 50 levels logs in whole; a runaway reply does not.
constexpr size_t TABLE_LOG_BYTES = 2048;

// The number must use up the whole text: "12.5" passes, "12.5s" and "" do not. The isfinite test
// is needed because from_chars also accepts "inf" and "nan".
bool IsTime(std::string_view text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// An empty piece still adds its ";", which keeps the three columns the same length. The caller
// says which piece is first, because an empty column may already hold one empty entry.
void Append(std::string& column, const std::string& piece, bool first) {
    if (first) {
        column = piece;
    } else {
        column += ";";
        column += piece;
    }
}

}  // namespace

// The secret and address must be set before ReadTimes starts, since it reads them from the static
// fields. Only the joined strings are cleared here, so a table received earlier stays readable
// while the new one is on its way.
void LoadFullSQRTable::LoadTimes(engine::Behaviour& instance) {
    ClearStrings();
    const engine::Settings& settings = engine::Settings::Current();
    secretKey = settings.secret;
    readTimeURL = settings.server + common::READ_TIME_TARGET;
    if (!settings.HasServer()) return;
    instance.StartRoutine(ReadTimes());
    instance.StartRoutine(ReadVerified());
}

// The binary search relies on the ascending order that ParseVerified establishes.
bool LoadFullSQRTable::IsVerified(int level) { return std::binary_search(verifiedLevels.begin(), verifiedLevels.end(), level); }

// Works on a local list and moves it to `out` only at the end, so a fault halfway leaves `out`
// untouched. An empty text is a valid list of no levels.
bool LoadFullSQRTable::ParseVerified(const std::string& text, std::vector<int>& out, std::string& error) {
    std::vector<int> levels;
    std::string_view rest = text;
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
    // Counts characters from 1 and moves on with each item: in "12,x" the first item and its comma
    // take three characters, so the fault is reported at column 4.
    size_t column = 1;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        int level = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), level);
        // Refuses empty items, trailing characters, numbers too large for an int and levels
        // outside 1 to 50.
        if (item.empty() || ec != std::errc() || end != item.data() + item.size() || level < 1 || level > maxNumbersOfLevels) {
            error =
                "column " + std::to_string(column) + ": expected a level number from 1 to " + std::to_string(maxNumbersOfLevels);
            return false;
        }
        levels.push_back(level);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
        column += comma + 1;
        // The loop would end quietly on an empty rest, so a trailing comma as in "3,7," has to be
        // caught here.
        if (rest.empty()) {
            error = "column " + std::to_string(column) + ": a level number after the last comma";
            return false;
        }
    }
    std::sort(levels.begin(), levels.end());
    out = std::move(levels);
    return true;
}

engine::Routine LoadFullSQRTable::ReadVerified() {
    const std::string url = engine::Settings::Current().server + common::VERIFIED_TARGET;
    auto request = engine::Http().Get(url, 4096);
    // The lambda holds a plain pointer; the routine's own `request` keeps the object alive during
    // the wait.
    co_await engine::WaitUntil{[done = request.get()] { return done->IsDone(); }};
    // A server without verification answers 404: no marks.
    if (!request->Error().empty() || request->Status() != 200) co_return;
    std::string error;
    if (!ParseVerified(request->Text(), verifiedLevels, error)) Log::Warning(url + ": " + error + "; no level marked verified");
}

void LoadFullSQRTable::ClearStrings() {
    levelsString.clear();
    namesStrting.clear();
    timesString.clear();
}

engine::Routine LoadFullSQRTable::ReadTimes() {
    const std::string digest = common::TableDigest(secretKey);
    auto request = engine::Http().PostForm(readTimeURL, {{common::HASH_FIELD, digest}});
    co_await engine::WaitUntil{[done = request.get()] { return done->IsDone(); }};
    if (!request->Error().empty()) {
        Log::Error("There was an error getting the high score: " + request->Error());
        co_return;
    }
    phpOutput = common::UrlUnescape(request->Text());
    OperatePHPString(phpOutput);
}

// Splits rows at ";" and fields at "-", then rebuilds one string per column. For "1-Ann-12.5;2--;"
// the columns become "1;2", "Ann;" and "12.5;", so level 2 keeps its place with an empty name and
// time.
void LoadFullSQRTable::OperatePHPString(const std::string& input) {
    std::vector<std::string> rows = engine::SplitToStrings(input, ';');
    rows.pop_back();  // after the last ";": empty, or a row cut short
    // The first row starts the columns unless earlier rows are still in them
    // (LoadTimes clears them before each download). Decided by row, not by an
    // empty levelsString alone: a row with an empty level field must not
    // restart the columns.
    const bool startsColumns = levelsString.empty();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::vector<std::string> pieces = engine::SplitToStrings(rows[k], '-');
        // Pads short rows so that pieces 1 and 2 can be indexed. It must come before the
        // references below are taken, as resizing may move the strings.
        pieces.resize(std::max<std::size_t>(pieces.size(), 3));
        std::string& name = pieces[1];
        std::string& time = pieces[2];
        // Rows are matched to levels by position, so a bad row stays in
        // place as a level without a record.
        if (!IsTime(time) && !(name.empty() && time.empty())) {
            // Row k is reported as k + 1, which is also its level ID when the table starts the
            // columns.
            Log::Warning("Best-time table row " + std::to_string(k + 1) + ": no valid time; shown without a record");
            name.clear();
            time.clear();
        }
        const bool first = startsColumns && k == 0;
        Append(levelsString, pieces[0], first);
        Append(namesStrting, name, first);
        Append(timesString, time, first);
    }
    Log::Info("Levels: " + engine::LogExcerpt(levelsString, TABLE_LOG_BYTES));
    Log::Info("Names: " + engine::LogExcerpt(namesStrting, TABLE_LOG_BYTES));
    Log::Info("Times: " + engine::LogExcerpt(timesString, TABLE_LOG_BYTES));
    // The vectors are rebuilt from the whole joined strings, so they also hold rows that were in
    // the columns before this call.
    levels = engine::SplitToStrings(levelsString, ';');
    names = engine::SplitToStrings(namesStrting, ';');
    times = engine::SplitToStrings(timesString, ';');
    maxStoredLevels = static_cast<int>(levels.size());
    Log::Info(std::to_string(maxNumbersOfLevels));
    // Exceeding the limit only logs a warning; the extra rows stay in the vectors and in
    // maxStoredLevels.
    if (maxStoredLevels > maxNumbersOfLevels) Log::Warning("WARNING: SQL Database is exceeding level size!");
}
