#include "levels/LevelFile.h"

#include <map>
#include <sstream>
#include <vector>

using nlohmann::json;

namespace {

struct Cell {
    const char* prefab;
    const char* name;
};

const std::map<char, Cell>& CellKinds() {
    static const std::map<char, Cell> kinds = {
        {'#', {"ground", "Ground"}},         {'B', {"block", "Block"}},
        {'X', {"block_breakable", "Breakable Block"}}, {'F', {"block_floating", "Floating Block"}},
        {'S', {"block_special", "Special Block"}},     {'L', {"ladder", "Ladder"}},
        {'H', {"hero", "Player"}},           {'T', {"target", "Target"}},
    };
    return kinds;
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
    float trim = 0;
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
    if (key == "trim") {
        try {
            size_t used = 0;
            s.trim = std::stof(value, &used);
            if (used != value.size()) throw std::invalid_argument(value);
            return true;
        } catch (const std::exception&) {
            problem = "expected a number";
            return false;
        }
    }
    problem = "unknown setting \"" + key + "\"";
    return false;
}

}  // namespace

std::optional<json> LevelFile::ToScene(const std::string& path, const std::string& text, engine::DataError& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    Settings settings;
    bool inGrid = false;
    std::vector<std::string> rows;
    int firstRowLine = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inGrid) {
            std::string t = Trim(line);
            if (t.empty() || t[0] == '#') continue;
            if (t == "grid:") {
                inGrid = true;
                firstRowLine = lineNo + 1;
                continue;
            }
            size_t eq = t.find('=');
            if (eq == std::string::npos) {
                Fail(error, path, lineNo, 1, "expected \"key = value\" or \"grid:\"");
                return std::nullopt;
            }
            std::string problem;
            if (!ParseSetting(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)), settings, problem)) {
                // A bad key is reported at the key, a bad value at the value.
                size_t valueAt = problem.rfind("unknown setting", 0) == 0 ? line.find_first_not_of(" \t")
                                                                          : line.find_first_not_of(" \t", line.find('=') + 1);
                Fail(error, path, lineNo, static_cast<int>(valueAt == std::string::npos ? line.size() : valueAt) + 1, problem);
                return std::nullopt;
            }
            continue;
        }
        rows.push_back(line);
    }
    while (!rows.empty() && Trim(rows.back()).empty()) rows.pop_back();
    if (!inGrid || rows.empty()) {
        Fail(error, path, lineNo + 1, 1, "the level has no grid");
        return std::nullopt;
    }

    const int height = static_cast<int>(rows.size());
    size_t width = 0;
    for (auto& r : rows) width = std::max(width, r.size());
    auto at = [&](int col, int row) -> char {
        if (row < 0 || row >= height || col < 0 || col >= static_cast<int>(rows[row].size())) return '.';
        return rows[row][col];
    };

    json cells = json::array();
    int heroes = 0, targets = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < static_cast<int>(rows[row].size()); ++col) {
            char c = rows[row][col];
            if (c == '.' || c == ' ') continue;
            auto kind = CellKinds().find(c);
            if (kind == CellKinds().end()) {
                Fail(error, path, firstRowLine + row, col + 1, std::string("unknown cell '") + c + "'");
                return std::nullopt;
            }
            heroes += c == 'H';
            targets += c == 'T';
            int x = col, y = height - 1 - row;
            json obj = {{"prefab", kind->second.prefab},
                        {"name", std::string(kind->second.name) + " " + std::to_string(x) + "," + std::to_string(y)},
                        {"position", {x, y}}};
            if (c == 'H' || c == 'T') obj["name"] = kind->second.name;
            // Ground under ground shows its earth, not its grass.
            if (c == '#' && at(col, row - 1) == '#') obj["override"] = {{"", {{"Sprite", {{"image", "ground_fill"}}}}}};
            cells.push_back(obj);
        }
    }
    if (heroes > 1 || targets > 1) {
        Fail(error, path, firstRowLine, 1, "a level holds at most one hero 'H' and one goal creature 'T'");
        return std::nullopt;
    }

    const float w = static_cast<float>(width), h = static_cast<float>(height);
    json level = {{"name", "Level"},
                  {"components",
                   {{{"type", "LevelController"}, {"storyLevel", settings.story}},
                    {{"type", "SceneLoader"}},
                    {{"type", "RestartLevel"}},
                    {{"type", "GamepadDetection"}}}}};
    json camera = {{"name", "Main Camera"},
                   {"position", {(w - 1) / 2, (h - 1) / 2, -10}},
                   {"components", {{{"type", "Camera"}, {"viewSize", {w + 1, h + 1}}}}}};
    json grid = {{"name", "Grid"}, {"children", cells}};
    json doc = {{"objects", {camera, level, grid}},
                {"level", {{"construct", settings.construct}, {"next", settings.next}, {"trim", settings.trim}}}};
    return doc;
}
