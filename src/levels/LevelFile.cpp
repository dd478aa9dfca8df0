#include "levels/LevelFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"

using nlohmann::json;

namespace {

using Cell = LevelFile::Cell;

// The extra legend files (cells-*.json) of each level folder, in name order,
// as last listed. A folder is listed again when its modification time has
// changed (a file added, removed or renamed), or when the listing was taken
// so soon after that time that a change in the same clock tick could hide.
struct LegendListing {
    std::filesystem::file_time_type modified;
    std::filesystem::file_time_type listedAt;
    std::vector<std::string> files;
};
std::mutex listingLock;  // levels are also read off the main thread
std::map<std::string, LegendListing> listings;

std::vector<std::string> ExtraLegendFiles(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    std::error_code ec;
    const fs::file_time_type modified = fs::last_write_time(where, ec);
    const bool dated = !ec;
    std::lock_guard<std::mutex> hold(listingLock);
    if (dated) {
        auto it = listings.find(where.string());
        if (it != listings.end() && it->second.modified == modified && it->second.listedAt - modified > std::chrono::seconds(1))
            return it->second.files;
    }
    const fs::file_time_type listedAt = fs::file_time_type::clock::now();
    std::vector<std::string> extra;
    for (auto& entry : fs::directory_iterator(where, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("cells-", 0) == 0 && entry.path().extension() == ".json") extra.push_back(entry.path().string());
    }
    std::sort(extra.begin(), extra.end());
    if (dated) listings[where.string()] = LegendListing{modified, listedAt, extra};
    return extra;
}

// cells.json and every cells-*.json beside the level, in name order, as
// (path, text) pairs.
bool ReadLegendTexts(const std::string& levelPath, std::vector<std::pair<std::string, std::string>>& out,
                     engine::DataError& error) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(levelPath).parent_path();
    std::vector<std::string> files = {(folder / "cells.json").string()};
    std::vector<std::string> extra = ExtraLegendFiles(folder);
    files.insert(files.end(), extra.begin(), extra.end());
    for (auto& f : files) {
        std::string text;
        if (!engine::ReadTextFile(f, text)) {
            error.text = f + ": cannot read the file";
            return false;
        }
        out.emplace_back(f, std::move(text));
    }
    return true;
}

// The last scene made from each level file, with everything it was made
// from: a level that reloads itself (a restart, a death) is made again from
// the same texts, and building its scene again costs a good part of the
// reload. Only a scene made without a fault is kept, so a bad file is read
// and reported on every load.
struct MadeScene {
    std::string level;
    std::vector<std::pair<std::string, std::string>> legends;
    bool touch = false;
    std::shared_ptr<const json> scene;
};
std::mutex madeLock;  // scenes are also read off the main thread
std::map<std::string, MadeScene> made;

// Scene-wide objects every level holds: sounds, backdrop, clouds (the music
// player and the win effect are added per level).
const char* const LEVEL_TEMPLATES[] = {"sfx_manager", "game_background", "clouds"};

// Earth the view shows where the grid holds no ground: a strip of ground
// under the bottom row (the view is a little taller than the grid), and a
// darker earth wall behind every cell that lies inside the ground: below
// ground in its column, or in a row between ground (or earth wall) on both
// sides. Sprites only; nothing collides with them.
json Earth(const std::function<char(int, int)>& at, int width, int height) {
    auto ground = [&](int col, int row) { return at(col, row) == '#'; };
    // Rows from the top, as in the file.
    std::vector<std::vector<bool>> inside(height, std::vector<bool>(width, false));
    for (int col = 0; col < width; ++col) {
        bool covered = false;
        for (int row = 0; row < height; ++row) {
            if (ground(col, row)) covered = true;
            else inside[row][col] = covered;
        }
    }
    for (int row = 0; row < height; ++row) {
        int lo = width, hi = -1;
        for (int col = 0; col < width; ++col)
            if (ground(col, row) || inside[row][col]) lo = std::min(lo, col), hi = std::max(hi, col);
        for (int col = lo + 1; col < hi; ++col) inside[row][col] = !ground(col, row);
    }
    json children = json::array();
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            if (inside[row][col]) children.push_back({{"prefab", "earth_wall"}, {"position", {col, height - 1 - row}}});
    for (int col = 0; col < width; ++col) children.push_back({{"prefab", "earth"}, {"position", {col, -1}}});
    return {{"name", "Earth"}, {"children", children}};
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool Fail(engine::DataError& error, const std::string& path, int line, int col, const std::string& message) {
    error.text = path + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + message;
    return false;
}

struct Settings {
    bool construct = false;
    bool story = false;
    std::string next;
    std::optional<float> trim;  // absent: the hero template's own value
    std::optional<float> par;   // seconds; read by the level check only
};

bool ParseSetting(const std::string& key, const std::string& value, Settings& s, std::string& problem) {
    auto parseBool = [&](bool& out) {
        if (value == "true") out = true;
        else if (value == "false") out = false;
        else problem = "expected true or false";
        return problem.empty();
    };
    if (key == "construct") return parseBool(s.construct);
    if (key == "story") return parseBool(s.story);
    if (key == "next") {
        s.next = value.size() >= 2 && value.front() == '"' && value.back() == '"' ? value.substr(1, value.size() - 2) : value;
        return true;
    }
    auto parseNumber = [&](std::optional<float>& out) {
        try {
            size_t used = 0;
            const float number = std::stof(value, &used);
            if (used != value.size() || !std::isfinite(number)) throw std::invalid_argument(value);
            out = number;
            return true;
        } catch (const std::exception&) {
            problem = "expected a number";
            return false;
        }
    };
    if (key == "trim") return parseNumber(s.trim);
    if (key == "par") {
        if (!parseNumber(s.par)) return false;
        if (*s.par > 0) return true;
        problem = "expected a time above 0 seconds";
        return false;
    }
    problem = "unknown setting \"" + key + "\"";
    return false;
}

// The root object that holds a level's tutorial texts and instructions.
constexpr const char* TEXTS_ROOT = "Texts";

// The placed lines: "text X,Y = MESSAGE" (a tutorial text), "hint X,Y WxH =
// MESSAGE" (an instruction with its trigger area), "story X,Y AX,AY WxH =
// MESSAGE" (a story text at X,Y shown by the W x H area centred at AX,AY)
// and "picture X,Y WxH = IMAGE" (a story
// picture, shown while the hero walks in its column), as template objects.
constexpr const char* PLACED_KEYWORDS[] = {"text", "hint", "story", "picture"};

// "story = true" is the setting; a placed line has its position first.
bool IsPlacedLine(const std::string& line) {
    for (const char* k : PLACED_KEYWORDS) {
        const std::string start = std::string(k) + " ";
        if (line.rfind(start, 0) == 0) return Trim(line.substr(start.size())).rfind('=', 0) != 0;
    }
    return false;
}

// The key pictures a text or an instruction may show beside it
// ("key:punch"): data/sprites/keys.sprite draws each for the keyboard, the
// Xbox and PlayStation pads and the touch buttons.
constexpr const char* KEY_PICTURES[] = {"move", "punch", "shift", "restart", "pause"};
// World units: the key picture's side, and how far right of its centre the
// text beside it begins.
constexpr float KEY_SIZE = 0.7f;
constexpr float KEY_TEXT_GAP = 0.5f;

// The key picture for `key`, following the device in use, at `offset` from
// its text.
json KeyPicture(const std::string& key, float offsetX) {
    return {{"prefab", "key_hint"},
            {"name", "Key"},
            {"position", {offsetX, 0}},
            {"override",
             {{"",
               {{"Sprite", {{"image", "key_" + key + "_pc"}, {"size", {KEY_SIZE, KEY_SIZE}}}},
                {"DisplaySpriteByPlatform",
                 {{"spritePC", "key_" + key + "_pc"},
                  {"spriteXBOX", "key_" + key + "_xbox"},
                  {"spritePS", "key_" + key + "_ps"},
                  {"spriteMobile", "key_" + key + "_touch"}}}}}}}};
}

bool ParseText(const std::string& line, int lineNo, json& out, std::string& problem) {
    const std::string keyword = line.substr(0, line.find(' '));
    const bool text = keyword == "text", hint = keyword == "hint", sized = !text;
    const size_t eq = line.find('=');
    std::istringstream words(line.substr(keyword.size() + 1, eq - keyword.size() - 1));
    std::string where, areaAt, size, extra;
    words >> where;
    if (keyword == "story") words >> areaAt;
    if (sized) words >> size;
    // Texts and instructions may name a key picture; an instruction may
    // place its text away from its area.
    std::string key, textAt;
    bool optionsRead = true;
    for (std::string word; (text || hint) && words >> word;) {
        if (word.rfind("key:", 0) == 0 && word.size() > 4 && key.empty()) key = word.substr(4);
        else if (hint && word.rfind("at:", 0) == 0 && word.size() > 3 && textAt.empty()) textAt = word.substr(3);
        else {
            optionsRead = false;
            break;
        }
    }
    words >> extra;
    if (!optionsRead) extra = "?";
    const bool keyKnown =
        key.empty() || std::find(std::begin(KEY_PICTURES), std::end(KEY_PICTURES), key) != std::end(KEY_PICTURES);
    const std::string message = Trim(line.substr(eq + 1));
    auto pair = [](const std::string& text, char separator, float& a, float& b) {
        size_t at = text.find(separator);
        if (at == std::string::npos) return false;
        try {
            size_t usedA = 0, usedB = 0;
            a = std::stof(text.substr(0, at), &usedA);
            b = std::stof(text.substr(at + 1), &usedB);
            return usedA == at && usedB == text.size() - at - 1;
        } catch (const std::exception&) {
            return false;
        }
    };
    float x = 0, y = 0, w = 0, h = 0, ax = 0, ay = 0, tx = 0, ty = 0;
    const bool placed = pair(where, ',', x, y) && (!sized || (pair(size, 'x', w, h) && w > 0 && h > 0)) &&
                        (keyword != "story" || pair(areaAt, ',', ax, ay)) && (textAt.empty() || pair(textAt, ',', tx, ty));
    const bool named = !message.empty() && message.find_first_of(" \t\"") == std::string::npos;
    if (!keyKnown) {
        problem = "unknown key picture \"" + key + "\" (move, punch, shift, restart, pause)";
        return false;
    }
    if (!placed || !named || !extra.empty()) {
        problem = "expected \"" + keyword +
                  (keyword == "story" ? " X,Y AX,AY WxH = "
                   : hint             ? " X,Y WxH [at:TX,TY] [key:NAME] = "
                   : sized            ? " X,Y WxH = "
                                      : " X,Y [key:NAME] = ") +
                  (keyword == "picture" ? "image" : "message.id") + "\"";
        return false;
    }
    if (keyword == "story") {
        // Shown once, on the hero's first entry, and left until the level ends.
        const std::string name = "Story " + std::to_string(lineNo);
        out = {
            {"name", name},
            {"position", {ax, ay}},
            {"layer", "Instruction"},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {w, h}}, {"isTrigger", true}},
              {{"type", "TriggerFadeText"}, {"storyText", std::string(TEXTS_ROOT) + "/" + name + "/Text"}, {"fadeOut", false}}}},
            {"children",
             {{{"prefab", "story_text"},
               {"name", "Text"},
               {"position", {x - ax, y - ay}},
               {"override", {{"", {{"TextLabel", {{"message", message}}}}}}}}}}};
        return true;
    }
    if (keyword == "picture") {
        // The trigger area is the picture's column from the bottom row up to
        // its lower edge, so the hero walking under it brings it in.
        const std::string name = "Picture " + std::to_string(lineNo);
        const float bottom = -0.5f, top = y - h / 2;
        json area = json::array();
        if (top > bottom)
            area.push_back({{"name", "Area"},
                            {"position", {0, (bottom + top) / 2 - y}},
                            {"layer", "Instruction"},
                            {"components",
                             {{{"type", "BoxCollider"}, {"size", {w, top - bottom}}, {"isTrigger", true}},
                              {{"type", "TriggerFadeSprite"}}}}});
        out = {{"prefab", "story_picture"},
               {"name", name},
               {"position", {x, y}},
               {"override", {{"", {{"Sprite", {{"image", message}, {"size", {w, h}}}}}}}},
               {"children", area}};
        return true;
    }
    const std::string name = (hint ? "Hint " : "Text ") + std::to_string(lineNo);
    // With a key picture the text runs to the right of it, the picture
    // standing at the text's place.
    json label = {{"message", message}};
    if (!key.empty()) label["align"] = "Left";
    const float shift = key.empty() ? 0 : KEY_TEXT_GAP;
    json keyPicture = key.empty() ? json::array() : json::array({KeyPicture(key, -shift)});
    if (!hint) {
        out = {{"prefab", "tut_text"},
               {"name", name},
               {"position", {x + shift, y}},
               {"override", {{"", {{"TextLabel", label}}}}},
               {"children", keyPicture}};
        if (!key.empty()) out["override"][""]["TutText"] = {{"tutArrow", std::string(TEXTS_ROOT) + "/" + name + "/Key"}};
        return true;
    }
    // The text floats above the area (or at its own place); the marker, a
    // soft glow, lights the area itself so the player sees where the text is
    // about.
    const std::string self = std::string(TEXTS_ROOT) + "/" + name;
    json textAtArea = textAt.empty() ? json{0, h / 2 + 0.55f} : json{tx - x, ty - y};
    textAtArea[0] = textAtArea[0].get<float>() + shift;
    json instruction = {
        {"type", "DisplayInstruction"}, {"instructionText", self + "/Text"}, {"instructionSprite", self + "/Marker"}};
    if (!key.empty()) instruction["instructionKey"] = self + "/Text/Key";
    out = {{"name", name},
           {"position", {x, y}},
           {"layer", "Instruction"},
           {"components", {{{"type", "BoxCollider"}, {"size", {w, h}}, {"isTrigger", true}}, instruction}},
           {"children",
            {{{"prefab", "instruction_text"},
              {"name", "Text"},
              {"position", textAtArea},
              {"override", {{"", {{"TextLabel", label}}}}},
              {"children", keyPicture}},
             {{"prefab", "instruction_marker"}, {"name", "Marker"}, {"position", {0, 0}}}}}};
    return true;
}

}  // namespace

bool LevelFile::ParseLegend(const std::string& text, const std::string& legendPath, std::map<char, Cell>& out,
                            engine::DataError& error) {
    auto doc = engine::ParseJson(text, legendPath, error);
    if (!doc) return false;
    if (!doc->is_object()) {
        error.text = legendPath + ": expected {\"c\": {\"prefab\": ...}}";
        return false;
    }
    auto fail = [&](const std::string& key, const std::string& message) {
        error.text = legendPath + ": \"" + key + "\"" + message;
        return false;
    };
    for (auto& [key, value] : doc->items()) {
        if (key.size() != 1 || !value.is_object() || !value.contains("prefab") || !value["prefab"].is_string())
            return fail(key, ": expected one character mapped to {\"prefab\": ...}");
        if (out.count(key[0])) return fail(key, " is already in another legend file");
        Cell c;
        c.prefab = value["prefab"].get<std::string>();
        c.name = c.prefab;
        for (auto& [field, v] : value.items()) {
            if (field == "prefab") continue;
            if (field == "name") {
                if (!v.is_string()) return fail(key, ".name: expected a text");
                c.name = v.get<std::string>();
            } else if (field == "single") {
                if (!v.is_boolean()) return fail(key, ".single: expected true or false");
                c.single = v.get<bool>();
            } else if (field == "override" || field == "covered") {
                // The level adds its own values into this, so each level must be an object.
                bool shaped = v.is_object();
                for (auto& [path, byType] : v.items()) {
                    shaped = shaped && byType.is_object();
                    for (auto& [type, values] : byType.items()) shaped = shaped && values.is_object();
                }
                if (!shaped) return fail(key, "." + field + ": expected {\"Child/Path\": {\"Type\": {field: value}}}");
                (field == "override" ? c.override : c.covered) = v;
            } else {
                return fail(key, ": unknown key \"" + field + "\"");
            }
        }
        out[key[0]] = c;
    }
    return true;
}

std::optional<LevelFile::Header> LevelFile::ReadHeader(const std::string& path, const std::string& text,
                                                       engine::DataError& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    Settings settings;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = Trim(line);
        if (t == "grid:") break;
        size_t eq = t.find('=');
        if (t.empty() || t[0] == '#' || eq == std::string::npos) continue;
        // Placed values ("at X,Y ...", "text X,Y", "hint ...") are the scene
        // builder's business; a setting's key is one word.
        const std::string key = Trim(t.substr(0, eq));
        if (key.find_first_of(" \t") != std::string::npos) continue;
        std::string problem;
        if (!ParseSetting(key, Trim(t.substr(eq + 1)), settings, problem)) {
            Fail(error, path, lineNo, 1, problem);
            return std::nullopt;
        }
    }
    return Header{settings.next, settings.par};
}

namespace {

// A value for the object at one cell: "at X,Y [Child/Path:]Type.field = JSON".
struct CellSetting {
    int x, y, line;
    std::string child, type, field;
    json value;
};

// What the lines above "grid:" say.
struct LevelHeader {
    Settings settings;
    std::vector<CellSetting> cellSettings;
    json texts = json::array();
};

// The grid, top row first, with the file line of its first row for errors.
struct LevelGrid {
    std::vector<std::string> rows;
    int firstRowLine = 0;
    int width = 0;
    int height() const { return static_cast<int>(rows.size()); }
    // '.' outside the grid.
    char At(int col, int row) const {
        if (row < 0 || row >= height() || col < 0 || col >= static_cast<int>(rows[row].size())) return '.';
        return rows[row][col];
    }
};

bool ParseCellSetting(const std::string& path, const std::string& line, const std::string& t, int lineNo, CellSetting& cs,
                      engine::DataError& error) {
    const size_t eq = t.find('=');
    std::istringstream words(t.substr(3, eq - 3));
    std::string where, what;
    words >> where >> what;
    cs = CellSetting{0, 0, lineNo, "", "", "", nullptr};
    size_t comma = where.find(','), colon = what.find(':'), dot = what.rfind('.');
    bool ok = comma != std::string::npos && dot != std::string::npos && dot > 0;
    try {
        if (ok) {
            cs.x = std::stoi(where.substr(0, comma));
            cs.y = std::stoi(where.substr(comma + 1));
            cs.child = colon == std::string::npos ? "" : what.substr(0, colon);
            cs.type = what.substr(colon == std::string::npos ? 0 : colon + 1, dot - (colon == std::string::npos ? 0 : colon + 1));
            cs.field = what.substr(dot + 1);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) return Fail(error, path, lineNo, 1, "expected \"at X,Y Type.field = value\" (value in JSON)");
    // The value is JSON; its faults are placed in the line.
    const size_t valueAt = line.find_first_not_of(" \t", line.find('=') + 1);
    const std::string valueText = valueAt == std::string::npos ? std::string() : Trim(line.substr(valueAt));
    engine::JsonFault fault;
    if (!engine::ParseJsonText(valueText, cs.value, fault)) {
        int col = static_cast<int>((valueAt == std::string::npos ? line.size() : valueAt) + fault.offset) + 1;
        return Fail(error, path, lineNo, col, "value: " + fault.message);
    }
    return true;
}

// Reads the header up to and including "grid:"; `lineNo` is left on that line
// (or past the end when the file has no grid).
bool ReadLevelHeader(const std::string& path, std::istream& in, int& lineNo, bool& sawGrid, LevelHeader& header,
                     engine::DataError& error) {
    std::string line;
    sawGrid = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t == "grid:") {
            sawGrid = true;
            return true;
        }
        size_t eq = t.find('=');
        if (t.rfind("at ", 0) == 0 && eq != std::string::npos) {
            CellSetting cs;
            if (!ParseCellSetting(path, line, t, lineNo, cs, error)) return false;
            header.cellSettings.push_back(cs);
            continue;
        }
        if (IsPlacedLine(t) && eq != std::string::npos) {
            json text;
            std::string problem;
            if (!ParseText(t, lineNo, text, problem)) return Fail(error, path, lineNo, 1, problem);
            header.texts.push_back(text);
            continue;
        }
        if (eq == std::string::npos) return Fail(error, path, lineNo, 1, "expected \"key = value\" or \"grid:\"");
        std::string problem;
        if (!ParseSetting(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)), header.settings, problem)) {
            // A bad key is reported at the key, a bad value at the value.
            size_t valueAt = problem.rfind("unknown setting", 0) == 0 ? line.find_first_not_of(" \t")
                                                                      : line.find_first_not_of(" \t", line.find('=') + 1);
            return Fail(error, path, lineNo, static_cast<int>(valueAt == std::string::npos ? line.size() : valueAt) + 1, problem);
        }
    }
    return true;
}

// Reads the rows after "grid:" to the end of the file; trailing blank rows go.
bool ReadLevelGrid(const std::string& path, std::istream& in, int lineNo, bool sawGrid, LevelGrid& grid,
                   engine::DataError& error) {
    grid.firstRowLine = lineNo + 1;
    std::string line;
    while (sawGrid && std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        grid.rows.push_back(line);
    }
    while (!grid.rows.empty() && Trim(grid.rows.back()).empty()) grid.rows.pop_back();
    if (!sawGrid || grid.rows.empty()) return Fail(error, path, lineNo + 1, 1, "the level has no grid");
    for (auto& r : grid.rows) grid.width = std::max(grid.width, static_cast<int>(r.size()));
    return true;
}

// One object per grid cell from the legend, with the header's "at" values
// written into the cells they name.
bool PlaceCells(const std::string& path, const LevelGrid& grid, const std::map<char, Cell>& legend,
                const std::vector<CellSetting>& cellSettings, json& cells, engine::DataError& error) {
    cells = json::array();
    std::map<char, int> seen;
    const int height = grid.height();
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < static_cast<int>(grid.rows[row].size()); ++col) {
            char c = grid.rows[row][col];
            if (c == '.' || c == ' ') continue;
            auto kind = legend.find(c);
            if (kind == legend.end())
                return Fail(error, path, grid.firstRowLine + row, col + 1, std::string("unknown cell '") + c + "'");
            const Cell& cell = kind->second;
            if (cell.single && ++seen[c] > 1)
                return Fail(error, path, grid.firstRowLine + row, col + 1,
                            std::string("only one '") + c + "' (" + cell.name + ") per level");
            int x = col, y = height - 1 - row;
            json obj = {{"prefab", cell.prefab},
                        {"name", cell.single ? cell.name : cell.name + " " + std::to_string(x) + "," + std::to_string(y)},
                        {"position", {x, y}}};
            // A cell under one of its own kind may look different (ground
            // under ground shows its earth, not its grass).
            const json& override = !cell.covered.is_null() && grid.At(col, row - 1) == c ? cell.covered : cell.override;
            if (!override.is_null()) obj["override"] = override;
            cells.push_back(obj);
        }
    }
    for (const CellSetting& cs : cellSettings) {
        json* target = nullptr;
        for (auto& c : cells)
            if (c["position"][0] == cs.x && c["position"][1] == cs.y) target = &c;
        if (!target) return Fail(error, path, cs.line, 1, "no cell at " + std::to_string(cs.x) + "," + std::to_string(cs.y));
        (*target)["override"][cs.child][cs.type][cs.field] = cs.value;
    }
    return true;
}

// The scene: the level's own objects from data/prefabs (camera, level rules,
// borders, managers, music, win effect, frame) sized and set from the
// header, then the earth, the grid's cells and the texts.
json BuildLevelScene(const LevelHeader& header, const LevelGrid& grid, json cells, bool touch) {
    const Settings& settings = header.settings;
    const float w = static_cast<float>(grid.width), h = static_cast<float>(grid.height());
    // The hero carries the level's joystick trim, when the level sets one.
    if (settings.trim)
        for (auto& c : cells)
            if (c["prefab"] == "hero") c["override"][""]["Player"]["joystickTrimValue"] = *settings.trim;
    json level = {{"prefab", "level_rules"},
                  {"override",
                   {{"",
                     {{"LevelController", {{"storyLevel", settings.story}}},
                      {"LevelStart", {{"isConstructLevel", settings.construct}}},
                      {"LevelEnd", {{"isConstructLevel", settings.construct}, {"NextSceneName", settings.next}}}}}}}};
    json camera = {{"prefab", "level_camera"},
                   {"position", {(w - 1) / 2, (h - 1) / 2, -10}},
                   {"override", {{"", {{"Camera", {{"viewSize", {w, h}}}}}}}}};
    // The walls stand just outside the view's edges, halfway up the grid.
    json borders = {{"prefab", "level_borders"},
                    {"children",
                     {{{"prefab", "border"}, {"name", "Border A"}, {"position", {w, (h - 1) / 2}}},
                      {{"prefab", "border"}, {"name", "Border B"}, {"position", {-1, (h - 1) / 2}}}}}};
    json objects = {camera, level, borders};
    for (const char* manager : LEVEL_TEMPLATES) objects.push_back({{"prefab", manager}});
    objects.push_back({{"prefab", settings.story ? "music_story" : "music_levels"}});
    // The win effect bursts where the goal creature stands.
    json win = {{"prefab", "win_effect"}};
    for (auto& c : cells)
        if (c["prefab"] == "target") win["position"] = c["position"];
    objects.push_back(win);
    objects.push_back(Earth([&](int col, int row) { return grid.At(col, row); }, grid.width, grid.height()));
    objects.push_back({{"name", "Grid"}, {"children", cells}});
    objects.push_back({{"name", TEXTS_ROOT}, {"children", header.texts}});
    // The touch layer (data/prefabs/touch_layer.json) rides in the level
    // frame where touch controls are on: its presence is what switches the
    // hero to touch input.
    json frame = {{"prefab", "level_frame"}};
    if (touch) frame["children"] = json::array({{{"prefab", "touch_layer"}}});
    objects.push_back(frame);
    return {{"objects", objects}};
}

}  // namespace

std::shared_ptr<const json> LevelFile::ToScene(const std::string& path, const std::string& text, engine::DataError& error) {
    std::vector<std::pair<std::string, std::string>> legendTexts;
    if (!ReadLegendTexts(path, legendTexts, error)) return nullptr;
    const bool touch = engine::Runtime::Current() && engine::App().touchControls;
    {
        std::lock_guard<std::mutex> hold(madeLock);
        auto it = made.find(path);
        if (it != made.end() && it->second.level == text && it->second.touch == touch && it->second.legends == legendTexts)
            return it->second.scene;
    }
    std::map<char, Cell> legend;
    for (auto& [legendPath, legendText] : legendTexts)
        if (!ParseLegend(legendText, legendPath, legend, error)) return nullptr;
    std::istringstream in(text);
    int lineNo = 0;
    bool sawGrid = false;
    LevelHeader header;
    LevelGrid grid;
    json cells;
    if (!ReadLevelHeader(path, in, lineNo, sawGrid, header, error) || !ReadLevelGrid(path, in, lineNo, sawGrid, grid, error) ||
        !PlaceCells(path, grid, legend, header.cellSettings, cells, error))
        return nullptr;
    auto scene = std::make_shared<const json>(BuildLevelScene(header, grid, std::move(cells), touch));
    std::lock_guard<std::mutex> hold(madeLock);
    made[path] = MadeScene{text, std::move(legendTexts), touch, scene};
    return scene;
}
