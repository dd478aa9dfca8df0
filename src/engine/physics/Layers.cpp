/*
 * Keeps the one table that gives each physics layer its number and says which layers meet. Parse
 * builds a table from JSON and checks it, Load puts it in place of the current one, and Reset
 * returns to the built-in names. Lookups read the current table, where a layer's index is also its
 * row in the matrix and its bit in a mask. Indices and masks taken before a Load or Reset may
 * therefore not fit the table after it.
 */
#include "engine/physics/Layers.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Data.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The names the game's code and scenes rely on before any table is read.
Layers::Table BuiltIn() {
    Layers::Table t;
    t.names = {"Default", "Block", "Ground", "Solid", "Spike", "Climbing", "Player", "Target", "Enemy", "Laser"};
    // All bits of all rows are set, also those beyond the ten names, so every pair meets until a
    // table is loaded.
    for (auto& m : t.matrix) m = ~Layers::Mask(0);
    return t;
}

Layers::Table& Current() {
    static Layers::Table t = BuiltIn();
    return t;
}

// Unknown names asked for by code, reported once each.
std::set<std::string>& Reported() {
    static std::set<std::string> names;
    return names;
}

// The position in names is the layer's number. Parse also uses this on its half-filled table, to
// find duplicates and to resolve the names in the rules.
int IndexIn(const Layers::Table& t, const std::string& name) {
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return int(i);
    return -1;
}

}  // namespace

bool Layers::Parse(const std::string& text, const std::string& origin, Table& out, std::string& error) {
    DataError parseError;
    auto doc = ParseJson(text, origin, parseError);
    if (!doc) {
        error = parseError.text;
        return false;
    }
    auto fail = [&](const std::string& path, const std::string& message) {
        error = origin + ": " + path + ": " + message;
        return false;
    };
    if (!doc->is_object() || !doc->contains("layers") || !(*doc)["layers"].is_array())
        return fail("/layers", "expected a list of layers");
    const auto& list = (*doc)["layers"];
    // The matrix starts all zero, so pairs that no rule names stay apart. out is written only at
    // the end, once the checks have passed.
    Table t;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = "/layers/" + std::to_string(i);
        // Stops at index 16, before the name is stored, so that later indices fit both the matrix
        // rows and the filter bits.
        if (int(i) >= MAX)
            return fail(path,
                        "more than " + std::to_string(MAX) + " layers; the physics filter holds only " + std::to_string(MAX));
        const auto& layer = list[i];
        if (!layer.is_object() || !layer.contains("name") || !layer["name"].is_string())
            return fail(path + "/name", "expected the layer's name");
        const std::string name = layer["name"].get<std::string>();
        if (name.empty()) return fail(path + "/name", "empty layer name");
        if (IndexIn(t, name) >= 0) return fail(path + "/name", "layer \"" + name + "\" named twice");
        if (!layer.contains("why") || !layer["why"].is_string() || layer["why"].get<std::string>().empty())
            return fail(path + "/why", "say what the layer is for");
        for (const auto& [key, value] : layer.items())
            if (key != "name" && key != "why") return fail(path + "/" + key, "unknown key");
        t.names.push_back(name);
    }
    for (const auto& [key, value] : doc->items())
        if (key != "layers" && key != "meets" && key != "//") return fail("/" + key, "unknown key");
    if (!doc->contains("meets") || !(*doc)["meets"].is_array()) return fail("/meets", "expected a list of meeting pairs");
    // Which rule made each pair meet, so a pair listed twice names both.
    std::map<std::pair<int, int>, size_t> madeBy;
    const auto& meets = (*doc)["meets"];
    for (size_t r = 0; r < meets.size(); ++r) {
        const std::string path = "/meets/" + std::to_string(r);
        const auto& rule = meets[r];
        if (!rule.is_object()) return fail(path, "expected {\"among\": [...]} or {\"layers\": [...], \"with\": [...]}");
        for (const auto& [key, value] : rule.items())
            if (key != "among" && key != "layers" && key != "with" && key != "why") return fail(path + "/" + key, "unknown key");
        if (!rule.contains("why") || !rule["why"].is_string() || rule["why"].get<std::string>().empty())
            return fail(path + "/why", "say why these layers meet");
        const bool among = rule.contains("among");
        const bool hasLayers = rule.contains("layers"), hasWith = rule.contains("with");
        // The two forms exclude each other: among must stand alone, while layers and with must
        // come together.
        if (among ? hasLayers || hasWith : !(hasLayers && hasWith))
            return fail(path, "expected {\"among\": [...]} or {\"layers\": [...], \"with\": [...]}");
        auto readList = [&](const char* key, std::vector<int>& out) {
            const auto& names = rule[key];
            if (!names.is_array()) return fail(path + "/" + key, "expected a list of layer names");
            for (size_t k = 0; k < names.size(); ++k) {
                // An entry that is not a text gets -1 too and is reported like an unknown name.
                const int index = names[k].is_string() ? IndexIn(t, names[k].get<std::string>()) : -1;
                if (index < 0) return fail(path + "/" + key + "/" + std::to_string(k), "unknown layer " + names[k].dump());
                out.push_back(index);
            }
            return true;
        };
        std::vector<int> first, second;
        if (!readList(among ? "among" : "layers", first) || (!among && !readList("with", second))) return false;
        std::vector<std::pair<int, int>> pairs;
        for (size_t i = 0; i < first.size(); ++i) {
            // k starts at i to give each pair once, a layer with itself included: among [A, B, C]
            // yields AA, AB, AC, BB, BC and CC.
            if (among)
                for (size_t k = i; k < first.size(); ++k) pairs.push_back({first[i], first[k]});
            else
                for (int other : second) pairs.push_back({first[i], other});
        }
        for (auto [a, b] : pairs) {
            // Ordered so that (2, 5) and (5, 2) are the same key. A rule can clash with itself
            // too: layers [A, B] with [B, A] makes the pair AB twice and is refused.
            const auto key = std::minmax(a, b);
            if (auto [at, added] = madeBy.insert({key, r}); !added)
                return fail(path, t.names[key.first] + " and " + t.names[key.second] + " already meet by /meets/" +
                                      std::to_string(at->second));
            // Set in both rows, which keeps the matrix symmetric: Interact(a, b) and Interact(b,
            // a) agree.
            t.matrix[a] |= Bit(b);
            t.matrix[b] |= Bit(a);
        }
    }
    out = std::move(t);
    return true;
}

bool Layers::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        error = path + ": cannot read the layer table";
        return false;
    }
    Table t;
    if (!Parse(text, path, t, error)) return false;
    Current() = std::move(t);
    // The new table may know other names, so what was reported under the old one may be reported
    // again.
    Reported().clear();
    return true;
}

void Layers::Reset() {
    Current() = BuiltIn();
    Reported().clear();
}

int Layers::Find(const std::string& name) { return IndexIn(Current(), name); }

int Layers::Index(const std::string& name) {
    const int i = Find(name);
    // insert tells whether the name is new to the set, which limits the log to one line per name
    // until the next Load or Reset.
    if (i < 0 && Reported().insert(name).second) Log::Error("Unknown physics layer \"" + name + "\"");
    return i;
}

std::string Layers::Name(int index) {
    const auto& t = Current();
    return index >= 0 && size_t(index) < t.names.size() ? t.names[index] : std::string();
}

int Layers::Count() { return int(Current().names.size()); }

Layers::Mask Layers::MaskOf(std::initializer_list<const char*> names) {
    Mask m = 0;
    // Behaviours ask for their masks every physics step: names are matched
    // without building strings, and only an unknown one goes the long way.
    const auto& known = Current().names;
    for (const char* n : names) {
        auto it = std::find(known.begin(), known.end(), std::string_view(n));
        // With the built-in table Block is 1 and Spike is 4, so the two together give 2 + 16 = 18.
        if (it != known.end()) m |= Bit(int(it - known.begin()));
        else Index(n);  // reports it
    }
    return m;
}

// Both must be indices from 0 to 15; a caller has to sort out the -1 of a failed Find first.
bool Layers::Interact(int a, int b) { return (Current().matrix[a] >> b) & 1u; }

// Built-in rows have all 32 bits set, also beyond MAX; BuildFixture cuts the value to 16 bits for
// Box2D.
Layers::Mask Layers::InteractMask(int layer) { return Current().matrix[layer]; }

}  // namespace engine
