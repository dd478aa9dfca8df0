/*
 * Keeps the one table of physics layers in force: the layer names, and for each layer a 32-bit row
 * saying which layers it meets. The table starts as the built-in one; Load reads a file, has Parse
 * check and build a new table, and replaces the current one only when all of it is valid. Lookups
 * then work on the current table. A layer's index is its position in the list, so indices and
 * masks taken before a Load or Reset may mean other layers afterwards.
 */
#include "engine/Layers.h"

#include <algorithm>
#include <string_view>

#include <set>

#include "engine/Data.h"
#include "engine/Log.h"

namespace engine {
namespace {

// The names the game's code and scenes rely on before any table is read.
Layers::Table BuiltIn() {
    Layers::Table t;
    // The order fixes the indices: Default is 0 and Ground is 2, so Ground's mask bit is 4.
    t.names = {"Default", "Block", "Ground", "Solid", "Spike", "Climbing", "Player", "Target", "Enemy", "Laser"};
    // Rows start with all 32 bits set, unnamed slots included, so every pair interacts.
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

int IndexIn(const Layers::Table& t, const std::string& name) {
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return int(i);
    return -1;
}

}  // namespace

// Builds into a local table and moves it to `out` only at the end, so a failed parse leaves `out`
// as it was. On failure `error` names the origin and the path of the faulty entry.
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
    Table t;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = "/layers/" + std::to_string(i);
        // Indices run from 0 to 31, one per bit of Mask, so a 33rd entry is refused before Bit
        // could shift by 32.
        if (int(i) >= MAX)
            return fail(path, "more than " + std::to_string(MAX) + " layers; the physics filter holds only " +
                                  std::to_string(MAX));
        const auto& layer = list[i];
        // The tests run left to right: a member is looked up only once it is known to exist,
        // because operator[] on a const JSON object must not be given a missing key.
        if (!layer.is_object() || !layer.contains("name") || !layer["name"].is_string())
            return fail(path + "/name", "expected the layer's name");
        const std::string name = layer["name"].get<std::string>();
        if (name.empty()) return fail(path + "/name", "empty layer name");
        if (IndexIn(t, name) >= 0) return fail(path + "/name", "layer \"" + name + "\" named twice");
        if (!layer.contains("why") || !layer["why"].is_string() || layer["why"].get<std::string>().empty())
            return fail(path + "/why", "say what the layer is for");
        for (const auto& [key, value] : layer.items())
            if (key != "name" && key != "why" && key != "ignores" && key != "meetsOnly")
                return fail(path + "/" + key, "unknown key");
        t.names.push_back(name);
    }
    for (auto& m : t.matrix) m = ~Mask(0);
    // A second pass, because a layer may name one that comes later in the list; all names must be
    // known before these lists are resolved.
    for (size_t i = 0; i < list.size(); ++i) {
        for (const char* key : {"ignores", "meetsOnly"}) {
            if (!list[i].contains(key)) continue;
            const std::string path = "/layers/" + std::to_string(i) + "/" + key;
            const auto& names = list[i][key];
            if (!names.is_array()) return fail(path, "expected a list of layer names");
            Mask listed = 0;
            for (size_t k = 0; k < names.size(); ++k) {
                const int other = names[k].is_string() ? IndexIn(t, names[k].get<std::string>()) : -1;
                if (other < 0) return fail(path + "/" + std::to_string(k), "unknown layer " + names[k].dump());
                listed |= Bit(other);
            }
            // Both keys become a set of layers to exclude. Listing only layer 0 gives 0x1 under
            // "ignores" but 0xFFFFFFFE under "meetsOnly", which drops the layer itself too unless
            // it is listed. An empty "meetsOnly" excludes everything.
            const Mask excluded = std::string(key) == "ignores" ? listed : ~listed;
            for (int other = 0; other < MAX; ++other) {
                if (!(excluded & Bit(other))) continue;
                // Clearing both directions keeps the matrix symmetric: if layer 2 ignores layer 5,
                // row 2 loses bit 5 and row 5 loses bit 2. Bits are only ever cleared here, so no
                // later entry can restore a pair.
                t.matrix[i] &= ~Bit(other);
                t.matrix[other] &= ~Bit(int(i));
            }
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
    // Names unknown to the new table are reported afresh, even if they were reported under the old
    // one.
    Reported().clear();
    return true;
}

void Layers::Reset() {
    Current() = BuiltIn();
    Reported().clear();
}

int Layers::Find(const std::string& name) { return IndexIn(Current(), name); }

// An unknown name gives -1 and is not added to the table. The insert succeeds only the first time,
// which limits the error to one per name.
int Layers::Index(const std::string& name) {
    const int i = Find(name);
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
    // An unknown name adds no bit. With the built-in table, Default and Ground give 1 | 4 = 5.
    for (const char* n : names) {
        auto it = std::find(known.begin(), known.end(), std::string_view(n));
        if (it != known.end())
            m |= Bit(int(it - known.begin()));
        else
            Index(n);  // reports it
    }
    return m;
}

// Both indices must be from 0 to MAX - 1; a -1 from Find or Index has to be handled before this
// call.
bool Layers::Interact(int a, int b) { return (Current().matrix[a] >> b) & 1u; }

Layers::Mask Layers::InteractMask(int layer) { return Current().matrix[layer]; }

}  // namespace engine
