/*
 * Turns SDL events into one InputFrame per frame and answers questions about buttons, axes, keys
 * and the mouse by comparing the current frame with the previous one. HandleEvent changes the
 * device state in Live, and Refresh rebuilds the current frame from it through the bindings, which
 * are read from JSON. BeginFrame must run before a frame's events: it moves current to previous
 * and applies the releases put off so that a short tap is seen. Inject replaces the device path
 * with ready frames, which ToLine and FromLine carry as text. Holds keep inputs already down from
 * counting until they are let go.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Data.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// The game tells pads apart by the names desktop drivers give them: Xbox
// pads report "Controller (Xbox One For Windows)", PlayStation pads
// "Wireless Controller". SDL names the same pads differently on each system,
// so known kinds are reported by those names; others keep SDL's.
std::string ReportedControllerName(SDL_GameController* gc, const char* sdlName) {
    switch (SDL_GameControllerGetType(gc)) {
        case SDL_CONTROLLER_TYPE_XBOX360:
        case SDL_CONTROLLER_TYPE_XBOXONE: return "Controller (Xbox One For Windows)";
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5: return "Wireless Controller";
        default: return sdlName && *sdlName ? sdlName : "Game Controller";
    }
}
}  // namespace

namespace {

// The shipped bindings; data/input.json holds the same text for designers
// (a test keeps the two equal).
const char* const DEFAULT_BINDINGS = R"({
  "axes": {
    "Horizontal": {
      "negative": ["Left", "A"],
      "positive": ["Right", "D"],
      "padNegative": ["dpleft"],
      "padPositive": ["dpright"],
      "padAxis": "leftx",
      "deadZone": 0.19
    },
    "Vertical": {
      "negative": ["Down", "S"],
      "positive": ["Up", "W"],
      "padNegative": ["dpdown"],
      "padPositive": ["dpup"],
      "padAxis": "lefty",
      "padAxisInverted": true,
      "deadZone": 0.19
    }
  },
  "buttons": {
    "Fire1": { "keys": ["X", "Left Ctrl", "J"], "pad": ["a"] },
    "Fire2": { "keys": ["Backspace"], "pad": ["b"] },
    "Fire3": { "keys": ["C", "Left Shift", "K"], "pad": ["x"] },
    "Cancel": { "keys": ["Escape"], "pad": ["start"] },
    "Submit": { "keys": ["Return", "Keypad Enter"], "pad": ["a"] },
    "Restart": { "keys": [], "pad": ["y"] },
    "Left Bumper": { "keys": [], "pad": ["leftshoulder"] },
    "Right Bumper": { "keys": [], "pad": ["rightshoulder"] }
  }
})";

// A fault in a bindings document at a JSON path.
struct BindingFault {
    // A JSON pointer such as "/axes/Horizontal/deadZone"; empty for the document itself, which
    // Parse prints as "/".
    std::string path;
    std::string message;
};

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Escapes "/" and "~" the way JSON pointers do, for names such as "Left Bumper".
std::string PointerToken(const std::string& s) {
    std::string out;
    for (char c : s) {
        // "~" has to be escaped along with "/": a name holding a literal "~1" becomes "~01" and so
        // cannot be taken for an escaped slash.
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Makes a misspelt optional field a fault; without this check the field would be skipped and its
// default kept without a word.
void CheckKnownFields(const nlohmann::json& obj, const std::string& path, std::initializer_list<const char*> known,
                      std::vector<BindingFault>& faults) {
    for (auto& item : obj.items()) {
        // A named key, not a structured binding: clang 14 cannot capture those in a lambda.
        const std::string& k = item.key();
        bool ok = std::any_of(known.begin(), known.end(), [&](const char* n) { return k == n; });
        if (!ok) faults.push_back({path + "/" + PointerToken(k), "unknown field " + Quote(k)});
    }
}

// A list of names turned into codes by `lookup`, which gives `invalid` for
// a name it does not know.
template <class Code, class Lookup>
void ReadNameList(const nlohmann::json& obj, const char* field, const std::string& path, bool required, const char* what,
                  Lookup lookup, Code invalid, std::vector<Code>& out, std::vector<BindingFault>& faults) {
    if (!obj.contains(field)) {
        // A missing list is reported at the object that lacks it, since the list has no path of
        // its own. A missing optional list leaves `out` as it was.
        if (required) faults.push_back({path, "missing field " + Quote(field)});
        return;
    }
    const auto& list = obj.at(field);
    std::string listPath = path + "/" + field;
    if (!list.is_array()) {
        faults.push_back({listPath, "expected a list of names"});
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        std::string itemPath = listPath + "/" + std::to_string(i);
        if (!list[i].is_string()) {
            faults.push_back({itemPath, "expected a name"});
            // Reading goes on after a bad item, so `out` can hold a partial list when faults were
            // added; ReadBindings drops the whole result in that case.
            continue;
        }
        std::string name = list[i].get<std::string>();
        Code code = lookup(name.c_str());
        if (code == invalid) {
            faults.push_back({itemPath, std::string("unknown ") + what + " " + Quote(name)});
            continue;
        }
        out.push_back(code);
    }
}

// These two give SDL's lookups one plain integer signature, so ReadNameList can compare the result
// with the `invalid` code passed next to them.
int32_t KeyFromName(const char* n) { return SDL_GetKeyFromName(n); }
int PadButtonFromName(const char* n) { return SDL_GameControllerGetButtonFromString(n); }

// Fills `axis` field by field and adds a fault for each bad one. Fields that are absent or bad
// keep the defaults of AxisBinding; both key lists must be there, the controller fields may be
// left out.
void ReadAxis(const std::string& name, const nlohmann::json& obj, const std::string& path, AxisBinding& axis,
              std::vector<BindingFault>& faults) {
    axis.name = name;
    if (!obj.is_object()) {
        faults.push_back({path, "expected an object"});
        return;
    }
    CheckKnownFields(obj, path, {"negative", "positive", "padNegative", "padPositive", "padAxis", "padAxisInverted", "deadZone"},
                     faults);
    ReadNameList<int32_t>(obj, "negative", path, true, "key name", KeyFromName, SDLK_UNKNOWN, axis.negativeKeys, faults);
    ReadNameList<int32_t>(obj, "positive", path, true, "key name", KeyFromName, SDLK_UNKNOWN, axis.positiveKeys, faults);
    ReadNameList<int>(obj, "padNegative", path, false, "controller button", PadButtonFromName, SDL_CONTROLLER_BUTTON_INVALID,
                      axis.padNegative, faults);
    ReadNameList<int>(obj, "padPositive", path, false, "controller button", PadButtonFromName, SDL_CONTROLLER_BUTTON_INVALID,
                      axis.padPositive, faults);
    if (obj.contains("padAxis")) {
        const auto& v = obj.at("padAxis");
        // A value that is not a string is turned into the invalid axis, so both mistakes end in
        // the same message; dump() shows the value as it stands in the JSON.
        int a = v.is_string() ? SDL_GameControllerGetAxisFromString(v.get<std::string>().c_str()) : SDL_CONTROLLER_AXIS_INVALID;
        if (a == SDL_CONTROLLER_AXIS_INVALID) faults.push_back({path + "/padAxis", "unknown controller axis " + v.dump()});
        else axis.padAxis = a;
    }
    if (obj.contains("padAxisInverted")) {
        const auto& v = obj.at("padAxisInverted");
        if (v.is_boolean()) axis.padAxisInverted = v.get<bool>();
        else faults.push_back({path + "/padAxisInverted", "expected true or false"});
    }
    if (obj.contains("deadZone")) {
        const auto& v = obj.at("deadZone");
        // Starts out of range, and the test is written as a negated "inside" so that NaN fails as
        // well. 1 is excluded because a stick reaches at most 1 and must be greater than the dead
        // zone to count.
        float dz = -1;
        if (!JsonFloat(v, dz) || !(dz >= 0 && dz < 1))
            faults.push_back({path + "/deadZone", "expected a number from 0 to below 1"});
        else axis.deadZone = dz;
    }
}

void ReadButton(const std::string& name, const nlohmann::json& obj, const std::string& path, ButtonBinding& button,
                std::vector<BindingFault>& faults) {
    button.name = name;
    if (!obj.is_object()) {
        faults.push_back({path, "expected an object"});
        return;
    }
    CheckKnownFields(obj, path, {"keys", "pad"}, faults);
    ReadNameList<int32_t>(obj, "keys", path, true, "key name", KeyFromName, SDLK_UNKNOWN, button.keys, faults);
    ReadNameList<int>(obj, "pad", path, false, "controller button", PadButtonFromName, SDL_CONTROLLER_BUTTON_INVALID, button.pad,
                      faults);
}

// Gathers faults over the whole document but hands back just the first. `out` is assigned only
// when there are none, so a failed read leaves the caller's bindings untouched.
bool ReadBindings(const nlohmann::json& doc, InputBindings& out, BindingFault& fault) {
    std::vector<BindingFault> faults;
    InputBindings b;
    if (!doc.is_object()) {
        faults.push_back({"", "expected an object with \"axes\" and \"buttons\""});
    } else {
        CheckKnownFields(doc, "", {"axes", "buttons"}, faults);
        for (const char* section : {"axes", "buttons"}) {
            if (!doc.contains(section)) {
                faults.push_back({"", "missing field " + Quote(section)});
                continue;
            }
            const auto& entries = doc.at(section);
            std::string sectionPath = std::string("/") + section;
            if (!entries.is_object()) {
                faults.push_back({sectionPath, "expected an object of named entries"});
                continue;
            }
            for (auto& [name, value] : entries.items()) {
                std::string path = sectionPath + "/" + PointerToken(name);
                // The first letter tells the two section names apart. The new entry is added
                // before it is read; a faulty one does no harm, as `b` is thrown away when there
                // is any fault.
                if (section[0] == 'a') ReadAxis(name, value, path, b.axes.emplace_back(), faults);
                else ReadButton(name, value, path, b.buttons.emplace_back(), faults);
            }
        }
    }
    if (!faults.empty()) {
        fault = faults.front();
        return false;
    }
    out = std::move(b);
    return true;
}

// --- the line form of a frame ---

bool NeedsEscape(unsigned char c) { return c <= ' ' || c == 0x7f || c == ',' || c == '%' || c == '=' || c == ':'; }

// Writes separators, spaces and control bytes as "%" and two hex digits: "Left Ctrl" becomes
// "Left%20Ctrl", and a comma (0x2C) becomes "%2C". Bytes from 0x80 up pass through, so UTF-8 text
// stays as it is.
std::string Escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (NeedsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Takes lower-case digits too, though Escape writes capitals; -1 marks a character that is no hex
// digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes Escape. On failure `out` may already hold the part before the bad escape, so callers must
// not use it then.
bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must lie inside the string: for "%41" i + 2 is 2 and the size 3, which
        // passes and gives 4 * 16 + 1 = 65, "A"; "%4" has size 2 and fails.
        if (i + 2 >= s.size()) return false;
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own step skips the "%".
        i += 2;
    }
    return true;
}

// Keeps empty parts: "a,,b" gives three, and an empty string gives one empty part rather than
// none. That is why the callers look at an empty value apart.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Accepts a string only when the number takes up all of it: "0.5x" fails because r.ptr stops at
// the "x". from_chars does not depend on the locale, and it reads "inf" and "nan", which isfinite
// then refuses. `out` may have been written even when the result is false.
bool ParseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    const char* begin = s.data();
    if (*begin == '+') return false;
    auto r = std::from_chars(begin, s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Escapes each item before joining, so a comma inside a name cannot be taken for a separator. A
// list of one empty name gives an empty string, the same as an empty list.
std::string JoinEscaped(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += Escape(items[i]);
    }
    return out;
}

// SDL's mouse buttons (1 left, 2 middle, 3 right, 4, 5) to the game's
// numbering (0 left, 1 right, 2 middle, 3, 4).
int GameMouseButton(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        // -1 tells HandleEvent to drop the event; the other results index the arrays of
        // MOUSE_BUTTONS entries in Live.
        default: return -1;
    }
}

// Must stay above the highest number GameMouseButton returns, because that number is used as an
// array index. FromLine's "0 to 4" message names the same range.
constexpr int MOUSE_BUTTONS = 5;

// Sorted lists without repeats, canonical key names, no zero axes: the form
// the lookups below rely on.
void Tidy(InputFrame& f) {
    auto sortUnique = [](auto& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    // Names are made canonical before sorting, since this can change the order and create repeats:
    // "x" and "X" both become "X". Names SDL does not know stay as they are. Touches and
    // controllers are not sorted, because their position in the list matters.
    for (auto& k : f.keys) {
        SDL_Keycode code = SDL_GetKeyFromName(k.c_str());
        if (code != SDLK_UNKNOWN) k = SDL_GetKeyName(code);
    }
    sortUnique(f.keys);
    sortUnique(f.buttons);
    sortUnique(f.mouseButtons);
    std::erase_if(f.axes, [](const auto& a) { return a.second == 0; });
}

// The list must be sorted as Tidy and Refresh leave it; on an unsorted one the binary search can
// miss a name that is there.
bool Contains(const std::vector<std::string>& sorted, const std::string& s) {
    return std::binary_search(sorted.begin(), sorted.end(), s);
}

}  // namespace

// Goes through the same Parse as a bindings file. In a build without asserts a failure would
// return empty bindings, as Parse leaves `b` alone.
InputBindings InputBindings::Defaults() {
    InputBindings b;
    std::string error;
    bool ok = Parse(DEFAULT_BINDINGS, "built-in bindings", b, error);
    assert(ok && "the built-in bindings must parse");
    (void)ok;
    return b;
}

// On failure `error` reads "origin: path: message", for example "data/input.json:
// /axes/Horizontal/deadZone: expected a number from 0 to below 1", and `out` is unchanged.
bool InputBindings::Parse(const std::string& text, const std::string& origin, InputBindings& out, std::string& error) {
    DataError parseError;
    auto doc = ParseJson(text, origin, parseError);
    if (!doc) {
        error = parseError.text;
        return false;
    }
    BindingFault fault;
    if (!ReadBindings(*doc, out, fault)) {
        error = origin + ": " + (fault.path.empty() ? "/" : fault.path) + ": " + fault.message;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// InputFrame

namespace {
// Compares the bits because == would take 0 and -0 as equal and NaN as different from itself.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SameBits(Vec2 a, Vec2 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }
}  // namespace

// Tells whether two frames hold the same contents down to the bits of each float, without building
// the two strings.
bool InputFrame::WritesSameLine(const InputFrame& o) const {
    if (keys != o.keys || buttons != o.buttons || mouseButtons != o.mouseButtons || text != o.text ||
        composition != o.composition || paste != o.paste || controllers != o.controllers || axes.size() != o.axes.size() ||
        touches.size() != o.touches.size() || !SameBits(mouseDelta, o.mouseDelta) || !SameBits(mousePosition, o.mousePosition))
        return false;
    // The sizes were found equal above, so stepping both iterators together cannot run past the
    // end of the other frame's axes.
    for (auto a = axes.begin(), b = o.axes.begin(); a != axes.end(); ++a, ++b)
        if (a->first != b->first || !SameBits(a->second, b->second)) return false;
    for (size_t i = 0; i < touches.size(); ++i)
        if (!SameBits(touches[i], o.touches[i])) return false;
    return true;
}

// Writes fields parted by spaces. h, v, m and p are always there; the others are left out when
// empty, and FromLine takes a missing field as empty. Names and texts are escaped, as a raw space
// or comma in them would split the line in the wrong place.
std::string InputFrame::ToLine() const {
    auto axis = [&](const char* n) {
        auto it = axes.find(n);
        return FormatFloat(it == axes.end() ? 0.0f : it->second);
    };
    std::string line = "h=" + axis("Horizontal") + " v=" + axis("Vertical");
    std::string others;
    for (auto& [name, value] : axes) {
        // These two have their own fields, h and v, and would otherwise be written twice.
        if (name == "Horizontal" || name == "Vertical") continue;
        if (!others.empty()) others += ',';
        others += Escape(name) + ":" + FormatFloat(value);
    }
    if (!others.empty()) line += " a=" + others;
    if (!buttons.empty()) line += " b=" + JoinEscaped(buttons);
    if (!keys.empty()) line += " k=" + JoinEscaped(keys);
    line += " m=" + FormatFloat(mouseDelta.x) + "," + FormatFloat(mouseDelta.y);
    line += " p=" + FormatFloat(mousePosition.x) + "," + FormatFloat(mousePosition.y);
    if (!mouseButtons.empty()) {
        line += " mb=";
        for (size_t i = 0; i < mouseButtons.size(); ++i) line += (i ? "," : "") + std::to_string(mouseButtons[i]);
    }
    if (!text.empty()) line += " t=" + Escape(text);
    if (!touches.empty()) {
        line += " tp=";
        for (size_t i = 0; i < touches.size(); ++i)
            line += (i ? "," : "") + FormatFloat(touches[i].x) + "," + FormatFloat(touches[i].y);
    }
    if (!composition.empty()) line += " ime=" + Escape(composition);
    if (!paste.empty()) line += " paste=" + Escape(paste);
    // One free slot alone writes "c=", and a pad followed by a free slot writes "c=NAME,".
    // FromLine reads both back with the empty name kept.
    if (!controllers.empty()) line += " c=" + JoinEscaped(controllers);
    return line;
}

// Fields may come in any order, each at most once. Everything is read into `f`, and `out` is
// assigned at the end, so a bad line leaves it unchanged.
bool InputFrame::FromLine(const std::string& line, InputFrame& out, std::string& error) {
    InputFrame f;
    std::set<std::string> seen;
    size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r') {
            ++pos;
            continue;
        }
        size_t end = line.find_first_of(" \t\r", pos);
        if (end == std::string::npos) end = line.size();
        std::string token = line.substr(pos, end - pos);
        pos = end;

        // The first "=" ends the field name. Any "=" in a name or text is escaped by ToLine, so a
        // written value holds none.
        size_t eq = token.find('=');
        if (eq == std::string::npos) {
            error = "expected field=value, got " + Quote(token);
            return false;
        }
        std::string field = token.substr(0, eq);
        std::string value = token.substr(eq + 1);
        // A repeat is refused because the lists are appended to and a second value would mix with
        // the first.
        if (!seen.insert(field).second) {
            error = "field " + Quote(field) + " given twice";
            return false;
        }
        // Returns false so that a branch can set the error and leave in one statement.
        auto bad = [&](const std::string& why) {
            error = "field " + Quote(field) + ": " + why + " in " + Quote(value);
            return false;
        };
        // Comma-separated, unescaped items; an empty value is an empty list.
        // An empty list is left out of the line, so only a list that may
        // hold empty names (the controllers' free slots) reads "c=" as one.
        auto items = [&](std::vector<std::string>& list, bool emptyItems = false) {
            list.clear();
            if (value.empty() && !emptyItems) return true;
            // Splits first and unescapes each part after, so "%2C" ends up as a comma inside one
            // name instead of parting two.
            for (auto& part : Split(value, ',')) {
                std::string item;
                if (!Unescape(part, item) || (item.empty() && !emptyItems)) return false;
                list.push_back(item);
            }
            return true;
        };
        auto pair = [&](Vec2& v) {
            auto parts = Split(value, ',');
            return parts.size() == 2 && ParseFloat(parts[0], v.x) && ParseFloat(parts[1], v.y);
        };
        auto axisValue = [&](const std::string& s, float& v) { return ParseFloat(s, v) && v >= -1 && v <= 1; };

        if (field == "h" || field == "v") {
            float v;
            if (!axisValue(value, v)) return bad("expected a number from -1 to 1");
            // Zero is checked but not stored: the axes map holds just the axes that are off
            // centre, and a missing one reads as 0.
            if (v != 0) f.axes[field == "h" ? "Horizontal" : "Vertical"] = v;
        } else if (field == "a") {
            if (value.empty()) continue;
            for (auto& part : Split(value, ',')) {
                // The last colon parts name and value. Escape writes a colon in a name as "%3A",
                // so a line from ToLine has one colon per item.
                auto colon = part.rfind(':');
                std::string name;
                float v;
                if (colon == std::string::npos || !Unescape(part.substr(0, colon), name) || name.empty() ||
                    !axisValue(part.substr(colon + 1), v))
                    return bad("expected NAME:VALUE items with values from -1 to 1");
                if (v != 0) f.axes[name] = v;
            }
        } else if (field == "b") {
            if (!items(f.buttons)) return bad("bad button name");
        } else if (field == "k") {
            std::vector<std::string> names;
            if (!items(names)) return bad("bad key name");
            for (auto& n : names) {
                // Unlike Tidy, which lets unknown names pass, a line with such a key is refused.
                // The canonical name is stored, as the queries compare exact strings.
                SDL_Keycode code = SDL_GetKeyFromName(n.c_str());
                if (code == SDLK_UNKNOWN) {
                    error = "field \"k\": unknown key name " + Quote(n);
                    return false;
                }
                f.keys.push_back(SDL_GetKeyName(code));
            }
        } else if (field == "m") {
            if (!pair(f.mouseDelta)) return bad("expected X,Y");
        } else if (field == "p") {
            if (!pair(f.mousePosition)) return bad("expected X,Y");
        } else if (field == "mb") {
            if (value.empty()) continue;
            for (auto& part : Split(value, ',')) {
                int b = -1;
                auto r = std::from_chars(part.data(), part.data() + part.size(), b);
                // The whole part must be a number: for "1x" r.ptr stops before the "x" and the
                // item fails.
                if (r.ec != std::errc() || r.ptr != part.data() + part.size() || b < 0 || b >= MOUSE_BUTTONS)
                    return bad("expected mouse buttons 0 to 4");
                f.mouseButtons.push_back(b);
            }
        } else if (field == "t") {
            if (!Unescape(value, f.text)) return bad("bad escape");
        } else if (field == "tp") {
            auto parts = Split(value, ',');
            // Split gives one empty part for an empty value, which the test for pairs below would
            // refuse, so "tp=" is taken as no touches first.
            if (value.empty()) continue;
            if (parts.size() % 2 != 0) return bad("expected X,Y pairs");
            for (size_t i = 0; i < parts.size(); i += 2) {
                Vec2 t;
                if (!ParseFloat(parts[i], t.x) || !ParseFloat(parts[i + 1], t.y)) return bad("expected X,Y pairs");
                f.touches.push_back(t);
            }
        } else if (field == "ime") {
            if (!Unescape(value, f.composition)) return bad("bad escape");
        } else if (field == "paste") {
            if (!Unescape(value, f.paste)) return bad("bad escape");
        } else if (field == "c") {
            if (!items(f.controllers, true)) return bad("bad controller name");
        } else {
            error = "unknown field " + Quote(field);
            return false;
        }
    }
    // A line written by hand may be out of order or repeat itself: "k=X,A,X" becomes A, X here,
    // which the binary searches need.
    Tidy(f);
    out = std::move(f);
    return true;
}

// ---------------------------------------------------------------------------
// InputSystem

// What the devices report, as events left it. Releases of things pressed in
// the same frame wait for the next BeginFrame so the press is seen.
struct InputSystem::Live {
    // One pad's state. `held` counts for the frame, `pressedThisFrame` marks what went down since
    // BeginFrame, and `releaseLater` lists those of them already let go, to be taken from `held`
    // at the next BeginFrame.
    struct Pad {
        std::set<int> held;
        std::set<int> pressedThisFrame;
        std::set<int> releaseLater;
        std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
    };
    std::set<int32_t> heldKeys;
    std::set<int32_t> keysPressedThisFrame;
    std::set<int32_t> keysReleaseLater;
    // Indexed by the game's button numbers, not SDL's.
    std::array<bool, MOUSE_BUTTONS> mouseHeld{};
    std::array<bool, MOUSE_BUTTONS> mousePressedThisFrame{};
    std::array<bool, MOUSE_BUTTONS> mouseReleaseLater{};
    // The sum of the motion events since BeginFrame, which sets it to zero; the position stays
    // from frame to frame.
    Vec2 mouseDelta;
    Vec2 mousePosition;
    std::string text;
    std::string composition;
    std::string paste;
    struct Finger {
        int64_t id;
        Vec2 position;
        bool releaseLater;  // lifted in the frame it touched: kept for that frame
        bool touchedThisFrame;
    };
    std::vector<Finger> fingers;
    // Joystick instance id -> state; controllers seen only through events
    // (never opened here) still count.
    std::map<int32_t, Pad> pads;
    struct Opened {
        int32_t instanceId;
        // An open handle owned by this entry: it is closed when the controller is removed or in
        // CloseControllers.
        SDL_GameController* controller;
        std::string name;
    };
    // Connected controllers in connection order. An unplugged one leaves
    // its slot behind as an empty name after them, as the game expects of
    // an unplugged pad; a pad plugged in later takes a free slot again.
    std::vector<Opened> opened;
    size_t slots = 0;  // the most controllers connected at once

    // `insert` tells whether the key was up before, so a second press of a held key is not marked
    // as new. Clearing `later` makes down, up, down within one frame end as held.
    static void Press(int32_t code, std::set<int32_t>& held, std::set<int32_t>& pressed, std::set<int32_t>& later) {
        if (held.insert(code).second) pressed.insert(code);
        later.erase(code);
    }
    // A key that went down in this frame stays in `held` and is noted in `later`: a tap that
    // begins and ends between two frames thus shows as held for one frame and as released in the
    // next.
    static void Release(int32_t code, std::set<int32_t>& held, std::set<int32_t>& pressed, std::set<int32_t>& later) {
        if (pressed.count(code)) later.insert(code);
        else held.erase(code);
    }
};

InputSystem::InputSystem() : bindings(InputBindings::Defaults()), live(std::make_unique<Live>()) { Refresh(); }

InputSystem::~InputSystem() { CloseControllers(); }

// Closes the handles while the subsystem is up and forgets the slots too, so the controller list
// becomes empty instead of showing free slots.
void InputSystem::CloseControllers() {
    // After SDL_Quit the handles are already freed with the subsystem.
    bool sdlUp = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    for (auto& o : live->opened)
        if (o.controller && sdlUp) SDL_GameControllerClose(o.controller);
    live->opened.clear();
    live->slots = 0;
    // Refresh would overwrite an injected frame with the device state, so the methods here that
    // refresh on their own skip it once a frame has been injected.
    if (!injected) Refresh();
}

// Parses into a local first: when the file cannot be read or has a fault, the error is logged and
// the bindings in use stay.
bool InputSystem::LoadBindings(const std::string& path) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        Log::Error(path + ": cannot read the input bindings");
        return false;
    }
    InputBindings loaded;
    std::string error;
    if (!InputBindings::Parse(text, path, loaded, error)) {
        Log::Error(error);
        return false;
    }
    SetBindings(std::move(loaded));
    return true;
}

// Rebuilds the current frame at once, so keys already down count for the buttons and axes of the
// new bindings. Pointers from FindButton and FindAxis into the old ones are no longer valid after
// this.
void InputSystem::SetBindings(InputBindings b) {
    bindings = std::move(b);
    if (!injected) Refresh();
}

// Starts a frame: call it before the frame's HandleEvent calls or its Inject. The copy to
// `previous` has to come before anything is released, since the Down and Up queries live on the
// difference between the two frames.
void InputSystem::BeginFrame() {
    previous = current;
    // Holds taken during the frame leave its inputs as the next one's past.
    StripHolds(previous);
    if (injected) {
        // Movement, typed text and paste belong to one frame and are cleared; held inputs stay
        // until the next Inject. An Inject made before this call would lose them.
        current.mouseDelta = {};
        current.text.clear();
        current.paste.clear();
        return;
    }
    // Only a frame that ended without the input releases it: one released
    // and pressed again between two frames was held all along, as its
    // recorded frames say.
    ForgetReleased(liveHeld);
    Live& l = *live;
    // Now that the tap has been seen for a frame, the releases put off by Live::Release take
    // effect.
    for (int32_t k : l.keysReleaseLater) l.heldKeys.erase(k);
    l.keysReleaseLater.clear();
    l.keysPressedThisFrame.clear();
    for (int b = 0; b < MOUSE_BUTTONS; ++b) {
        if (l.mouseReleaseLater[b]) l.mouseHeld[b] = false;
        l.mouseReleaseLater[b] = l.mousePressedThisFrame[b] = false;
    }
    for (auto& [id, pad] : l.pads) {
        for (int b : pad.releaseLater) pad.held.erase(b);
        pad.releaseLater.clear();
        pad.pressedThisFrame.clear();
    }
    // These gather over a frame's events and start empty each time. `composition` is left alone,
    // as unfinished input can last over many frames.
    l.mouseDelta = {};
    l.text.clear();
    l.paste.clear();
    std::erase_if(l.fingers, [](const Live::Finger& f) { return f.releaseLater; });
    for (auto& f : l.fingers) f.touchedThisFrame = false;
    Refresh();
}

// Brings Live up to date and, for events that are used, rebuilds the current frame at the end, so
// queries between two events see the newest state. Does nothing once a frame has been injected.
void InputSystem::HandleEvent(const SDL_Event& e) {
    if (injected) return;
    Live& l = *live;
    switch (e.type) {
        case SDL_KEYDOWN: {
            bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0, shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            if ((e.key.keysym.sym == SDLK_v && ctrl) || (e.key.keysym.sym == SDLK_INSERT && shift)) {
                // Read once here, so a replay carries the pasted text, not the clipboard.
                if (char* clip = SDL_GetClipboardText()) {
                    l.paste += clip;
                    SDL_free(clip);
                }
            }
            if (e.key.repeat) return;
            Live::Press(e.key.keysym.sym, l.heldKeys, l.keysPressedThisFrame, l.keysReleaseLater);
            break;
        }
        case SDL_KEYUP: Live::Release(e.key.keysym.sym, l.heldKeys, l.keysPressedThisFrame, l.keysReleaseLater); break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // the touch itself is the pointer
            l.mousePosition = Vec2(float(e.motion.x), float(e.motion.y)) * pointerScale;
            // Several motion events can arrive in one frame, so their steps are added up; the
            // position just takes the latest.
            l.mouseDelta = l.mouseDelta + Vec2(float(e.motion.xrel), float(e.motion.yrel)) * pointerScale;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = GameMouseButton(e.button.button);
            // Drops buttons without a game number, and the mouse clicks SDL makes out of touches,
            // which the finger events already cover.
            if (b < 0 || e.button.which == SDL_TOUCH_MOUSEID) return;
            l.mousePosition = Vec2(float(e.button.x), float(e.button.y)) * pointerScale;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                // Must be tested before mouseHeld is set, or no press would count as new. From
                // here on the buttons follow the rule of Press and Release above.
                if (!l.mouseHeld[b]) l.mousePressedThisFrame[b] = true;
                l.mouseHeld[b] = true;
                l.mouseReleaseLater[b] = false;
            } else if (l.mousePressedThisFrame[b]) {
                l.mouseReleaseLater[b] = true;
            } else {
                l.mouseHeld[b] = false;
            }
            break;
        }
        case SDL_TEXTINPUT:
            l.text += e.text.text;
            // The text that arrives is the finished form of what was being composed, so the
            // composition ends.
            l.composition.clear();
            break;
        case SDL_TEXTEDITING: l.composition = e.edit.text; break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come in 0..1 of the window; the game works in window pixels.
            int w = 1280, h = 720;
            if (SDL_Window* win = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(win, &w, &h);
            Vec2 at = Vec2(e.tfinger.x * w, e.tfinger.y * h) * pointerScale;
            auto it = std::find_if(l.fingers.begin(), l.fingers.end(), [&](auto& f) { return f.id == e.tfinger.fingerId; });
            if (e.type == SDL_FINGERDOWN) {
                // A new finger starts with releaseLater false and touchedThisFrame true, so
                // lifting it before the next BeginFrame keeps it for the frame.
                if (it == l.fingers.end()) l.fingers.push_back({e.tfinger.fingerId, at, false, true});
                else it->position = at, it->releaseLater = false;
            } else if (it != l.fingers.end()) {
                it->position = at;
                if (e.type == SDL_FINGERUP) {
                    // The same delay as for keys: a tap that ends in the frame it began still
                    // gives one frame with a touch.
                    if (it->touchedThisFrame) it->releaseLater = true;
                    else l.fingers.erase(it);
                }
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // For this event `which` is a device index, good for opening the device; the removal
            // event carries the instance id instead.
            SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
            if (!gc) {
                Log::Warning(std::string("Cannot open game controller: ") + SDL_GetError());
                return;
            }
            // The instance id stays the same while the device is connected and is what the later
            // events carry, so both `opened` and `pads` go by it.
            int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
            bool known = std::any_of(l.opened.begin(), l.opened.end(), [&](auto& o) { return o.instanceId == id; });
            if (known) {
                // SDL reports devices present at start-up once more; keep one handle.
                SDL_GameControllerClose(gc);
                return;
            }
            const char* name = SDL_GameControllerName(gc);
            l.opened.push_back({id, gc, ReportedControllerName(gc, name)});
            // Grows just when more controllers are connected than ever before; a new one after an
            // unplugged one fills the gap.
            l.slots = std::max(l.slots, l.opened.size());
            Log::Info("Game controller connected: " + l.opened.back().name);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            int32_t id = e.cdevice.which;
            auto it = std::find_if(l.opened.begin(), l.opened.end(), [&](auto& o) { return o.instanceId == id; });
            if (it != l.opened.end()) {
                Log::Info("Game controller disconnected: " + it->name);
                SDL_GameControllerClose(it->controller);
                l.opened.erase(it);
            }
            // Drops everything this pad held, as no release events will follow that could clear
            // it. Pads never opened here are covered as well.
            l.pads.erase(id);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            // The check keeps the index inside the axes array. SDL's values run from -32768 to
            // 32767; -32768 / 32767 is a little below -1 and is cut off there.
            if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
                l.pads[e.caxis.which].axes[e.caxis.axis] = std::max(-1.0f, e.caxis.value / 32767.0f);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Creates the pad's state on its first event, whether or not the controller was opened
            // here.
            auto& pad = l.pads[e.cbutton.which];
            int b = e.cbutton.button;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                if (pad.held.insert(b).second) pad.pressedThisFrame.insert(b);
                pad.releaseLater.erase(b);
            } else if (pad.pressedThisFrame.count(b)) {
                pad.releaseLater.insert(b);
            } else {
                pad.held.erase(b);
            }
            break;
        }
        default: return;
    }
    Refresh();
}

// Builds the current frame anew from Live and the bindings instead of patching it, so a changed
// binding or setting needs no care of its own. It ends by hiding the holds.
void InputSystem::Refresh() {
    const Live& l = *live;
    InputFrame f;
    for (int32_t k : l.heldKeys) {
        const char* n = SDL_GetKeyName(k);
        // A key SDL has no name for cannot be written in a frame or asked for by name, so it is
        // left out.
        if (n && *n) f.keys.push_back(n);
    }
    // Contains searches these lists in halves and needs them sorted.
    std::sort(f.keys.begin(), f.keys.end());
    f.keys.erase(std::unique(f.keys.begin(), f.keys.end()), f.keys.end());

    auto keyHeld = [&](const std::vector<int32_t>& keys) {
        return std::any_of(keys.begin(), keys.end(), [&](int32_t k) { return l.heldKeys.count(k) > 0; });
    };
    auto padHeld = [](const Live::Pad& pad, const std::vector<int>& buttons) {
        return std::any_of(buttons.begin(), buttons.end(), [&](int b) { return pad.held.count(b) > 0; });
    };

    for (const auto& b : bindings.buttons) {
        bool held = keyHeld(b.keys);
        // Any pad will do; the game does not ask which one pressed the button.
        for (auto& [id, pad] : l.pads) held = held || padHeld(pad, b.pad);
        if (held) f.buttons.push_back(b.name);
    }
    std::sort(f.buttons.begin(), f.buttons.end());
    f.buttons.erase(std::unique(f.buttons.begin(), f.buttons.end()), f.buttons.end());

    for (const auto& a : bindings.axes) {
        // Opposite keys cancel out: 1 - 1 = 0, after which the pads get their say. One key alone
        // decides the axis and the pads are not looked at.
        float v = float(keyHeld(a.positiveKeys)) - float(keyHeld(a.negativeKeys));
        // Goes through the pads in order of instance id and stops at the first that gives a
        // direction.
        for (auto it = l.pads.begin(); v == 0 && it != l.pads.end(); ++it) {
            const Live::Pad& pad = it->second;
            v = float(padHeld(pad, a.padPositive)) - float(padHeld(pad, a.padNegative));
            if (v == 0 && a.padAxis >= 0) {
                float stick = pad.axes[a.padAxis] * (a.padAxisInverted ? -1.0f : 1.0f);
                // The stick counts as fully pushed or not at all: with a dead zone of 0.19, 0.2
                // gives 1, -0.5 gives -1 and 0.1 gives 0. SDL reports a stick pushed up as
                // negative, which padAxisInverted turns round for an axis that reads up as
                // positive.
                v = stick > a.deadZone ? 1.0f : stick < -a.deadZone ? -1.0f : 0.0f;
            }
        }
        if (v != 0) f.axes[a.name] = v;
    }

    f.mouseDelta = l.mouseDelta;
    f.mousePosition = l.mousePosition;
    // Going up by number leaves this list sorted without a further step.
    for (int b = 0; b < MOUSE_BUTTONS; ++b)
        if (l.mouseHeld[b]) f.mouseButtons.push_back(b);
    f.text = l.text;
    f.composition = l.composition;
    f.paste = l.paste;
    for (auto& fg : l.fingers) f.touches.push_back(fg.position);
    // The held left button adds one more touch after the real fingers.
    if (mouseActsAsTouch && l.mouseHeld[0]) f.touches.push_back(l.mousePosition);
    for (auto& o : l.opened) f.controllers.push_back(o.name);
    // Adds empty names for the free slots: two pads seen at once and one unplugged gives the
    // remaining name and then "".
    f.controllers.resize(l.slots);
    // Kept before the holds are taken out, because BeginFrame must learn from it whether a
    // held-back input is still down; `current` no longer shows that.
    liveHeld.keys = f.keys;
    liveHeld.buttons = f.buttons;
    liveHeld.axes = f.axes;
    StripHolds(f);
    current = std::move(f);
}

// Builds a frame from named keys, buttons and stick values without an InputSystem, so no holds or
// earlier frames play a part. Names SDL does not know are skipped. It must follow the same rules
// as Refresh, or the same devices would give different frames.
InputFrame FrameOf(const InputBindings& bindings, const DeviceState& devices) {
    std::set<int32_t> keys;
    for (const std::string& name : devices.keys)
        if (SDL_Keycode code = SDL_GetKeyFromName(name.c_str()); code != SDLK_UNKNOWN) keys.insert(code);
    std::set<int> pad;
    for (const std::string& name : devices.padButtons)
        if (auto b = SDL_GameControllerGetButtonFromString(name.c_str()); b != SDL_CONTROLLER_BUTTON_INVALID) pad.insert(b);
    std::map<int, float> sticks;
    for (const auto& [name, value] : devices.padAxes)
        if (auto a = SDL_GameControllerGetAxisFromString(name.c_str()); a != SDL_CONTROLLER_AXIS_INVALID)
            sticks[a] = std::clamp(value, -1.0f, 1.0f);
    auto keyHeld = [&](const std::vector<int32_t>& list) {
        return std::any_of(list.begin(), list.end(), [&](int32_t k) { return keys.count(k) > 0; });
    };
    auto padHeld = [&](const std::vector<int>& list) {
        return std::any_of(list.begin(), list.end(), [&](int b) { return pad.count(b) > 0; });
    };
    InputFrame f;
    for (int32_t k : keys) f.keys.push_back(SDL_GetKeyName(k));
    for (const auto& b : bindings.buttons)
        if (keyHeld(b.keys) || padHeld(b.pad)) f.buttons.push_back(b.name);
    // As the live devices: keys first, then the d-pad, then the stick past its dead zone.
    for (const auto& a : bindings.axes) {
        float v = float(keyHeld(a.positiveKeys)) - float(keyHeld(a.negativeKeys));
        if (v == 0) v = float(padHeld(a.padPositive)) - float(padHeld(a.padNegative));
        if (v == 0 && a.padAxis >= 0)
            if (auto it = sticks.find(a.padAxis); it != sticks.end()) {
                float stick = it->second * (a.padAxisInverted ? -1.0f : 1.0f);
                v = stick > a.deadZone ? 1.0f : stick < -a.deadZone ? -1.0f : 0.0f;
            }
        if (v != 0) f.axes[a.name] = v;
    }
    // The key list follows SDL's codes and the button list the bindings, neither of which is the
    // order of names that Contains needs.
    Tidy(f);
    return f;
}

// Ends the holds of inputs that `f` no longer has. It needs a frame in which held-back inputs
// still show, that is, one StripHolds has not been through; otherwise every hold would end at
// once.
void InputSystem::ForgetReleased(const InputFrame& f) {
    std::erase_if(holds.keys, [&](const std::string& k) { return !Contains(f.keys, k); });
    std::erase_if(holds.buttons, [&](const std::string& b) { return !Contains(f.buttons, b); });
    std::erase_if(holds.axes, [&](const auto& a) {
        auto it = f.axes.find(a.first);
        // A hold on an axis covers one direction: held at 1, it ends when the axis is gone or
        // reads -1.
        return it == f.axes.end() || (it->second > 0) != (a.second > 0);
    });
}

// Takes held-back inputs out of a frame. An axis is hidden just while it points the way it did
// when the hold was taken, so turning from right to left counts straight away.
void InputSystem::StripHolds(InputFrame& f) const {
    std::erase_if(f.keys, [&](const std::string& k) { return Contains(holds.keys, k); });
    std::erase_if(f.buttons, [&](const std::string& b) { return Contains(holds.buttons, b); });
    std::erase_if(f.axes, [&](const auto& a) {
        auto held = holds.axes.find(a.first);
        return held != holds.axes.end() && (held->second > 0) == (a.second > 0);
    });
}

// Makes everything now down count as up until it is let go and pressed anew, for instance so that
// one press does not act twice. Keys and buttons named through KeepAcrossScenes are spared; axes
// are not.
void InputSystem::HoldAllUntilReleased() {
    for (const std::string& k : current.keys)
        if (std::find(keptKeys.begin(), keptKeys.end(), k) == keptKeys.end()) holds.keys.push_back(k);
    for (const std::string& b : current.buttons)
        if (std::find(keptButtons.begin(), keptButtons.end(), b) == keptButtons.end()) holds.buttons.push_back(b);
    for (const auto& [name, value] : current.axes) holds.axes[name] = value;
    // New holds were put at the end, maybe twice; sorting has to come before StripHolds, which
    // searches them.
    Tidy(holds);
    StripHolds(current);
}

// Adds to the names kept so far. Keys go through KeyName, so they match the frame's spelling; an
// unknown one comes back empty and is dropped.
void InputSystem::KeepAcrossScenes(const std::vector<std::string>& keyNames, const std::vector<std::string>& buttonNames) {
    auto keep = [](std::vector<std::string>& kept, const std::string& name) {
        if (!name.empty() && std::find(kept.begin(), kept.end(), name) == kept.end()) kept.push_back(name);
    };
    for (const std::string& k : keyNames) keep(keptKeys, KeyName(k));
    for (const std::string& b : buttonNames) keep(keptButtons, b);
}

// Holds the other buttons and axis directions set off by the same key or pad button as
// `buttonName`. In the shipped bindings "Submit" and "Fire1" share pad button "a": a Submit
// pressed there holds Fire1 too, while one pressed with Return does not. With keepItself false the
// button and its keys are held as well.
void InputSystem::HoldSharingWith(const std::string& buttonName, bool keepItself) {
    const ButtonBinding* pressed = FindButton(buttonName);
    if (!interfaceHolds || !pressed || !Contains(current.buttons, buttonName)) return;
    // Just the keys that are down right now count, so a button sharing a key that was not used
    // stays free.
    std::vector<int32_t> fromKeys;
    for (int32_t k : pressed->keys)
        if (Contains(current.keys, SDL_GetKeyName(k))) fromKeys.push_back(k);
    // Held without one of its keys: a pad button of its. The frame does not
    // say which, so all of them count (the shipped bindings give one each).
    const std::vector<int> fromPad = fromKeys.empty() ? pressed->pad : std::vector<int>{};
    auto shares = [&](const std::vector<int32_t>& keys, const std::vector<int>& pad) {
        return std::any_of(keys.begin(), keys.end(),
                           [&](int32_t k) { return std::find(fromKeys.begin(), fromKeys.end(), k) != fromKeys.end(); }) ||
               std::any_of(pad.begin(), pad.end(),
                           [&](int p) { return std::find(fromPad.begin(), fromPad.end(), p) != fromPad.end(); });
    };
    for (const ButtonBinding& b : bindings.buttons) {
        bool same = b.name == buttonName;
        if ((same && !keepItself) || (!same && shares(b.keys, b.pad)))
            if (Contains(current.buttons, b.name)) holds.buttons.push_back(b.name);
    }
    for (const AxisBinding& a : bindings.axes) {
        auto it = current.axes.find(a.name);
        if (it == current.axes.end()) continue;
        bool positive = it->second > 0;
        // Looks at the side the axis points to, so a key shared with the other direction does not
        // hold it.
        if (shares(positive ? a.positiveKeys : a.negativeKeys, positive ? a.padPositive : a.padNegative))
            holds.axes[a.name] = it->second;
    }
    if (!keepItself)
        for (int32_t k : fromKeys) holds.keys.push_back(SDL_GetKeyName(k));
    // Restores the sorted order for KeyIdle and ButtonIdle. The current frame is not stripped
    // here, which is why the queries test the holds themselves.
    Tidy(holds);
}

// Expects the canonical spelling that KeyName returns, as the holds are stored that way.
bool InputSystem::KeyIdle(const std::string& keyName) const { return Contains(holds.keys, keyName); }
bool InputSystem::ButtonIdle(const std::string& buttonName) const { return Contains(holds.buttons, buttonName); }

void InputSystem::SetMouseActsAsTouch(bool on) {
    mouseActsAsTouch = on;
    if (!injected) Refresh();
}

// Compares the positions as well as the movement, because a click event or an injected frame can
// move the pointer without a delta.
bool InputSystem::PointerUsed() const {
    return current.mouseDelta.x != 0 || current.mouseDelta.y != 0 || !current.mouseButtons.empty() || !current.touches.empty() ||
           !(current.mousePosition == previous.mousePosition);
}

// Left out under injection, where text comes with the frame, and when SDL's video part is not
// running. The rectangle tells the system where the text is being entered.
void InputSystem::StartTextInput(float x, float y, float w, float h) {
    if (injected || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Rect r{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void InputSystem::StopTextInput() {
    if (injected || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    live->composition.clear();
    SDL_StopTextInput();
}

// Makes `frame` the current one and turns the devices off as a source: from then on HandleEvent
// ignores events. Call it after BeginFrame, so the last frame is already in `previous`.
void InputSystem::Inject(const InputFrame& frame) {
    injected = true;
    current = frame;
    // The caller's lists may be in any order, and the two steps below search them.
    Tidy(current);
    // An injected frame is the whole frame: what it does not hold is released.
    ForgetReleased(current);
    StripHolds(current);
}

void InputSystem::WarnOnce(const std::string& kind, const std::string& name) {
    // The set remembers kind and name together, so a name asked for in every frame is logged once.
    if (warned.insert(kind + "\n" + name).second) Log::Warning("Unknown input " + kind + " " + Quote(name));
}

// The pointer leads into `bindings` and holds until they are replaced. An unknown name gives null,
// which the queries take as not pressed.
const ButtonBinding* InputSystem::FindButton(const std::string& name) {
    for (auto& b : bindings.buttons)
        if (b.name == name) return &b;
    WarnOnce("button", name);
    return nullptr;
}

const AxisBinding* InputSystem::FindAxis(const std::string& name) {
    for (auto& a : bindings.axes)
        if (a.name == name) return &a;
    WarnOnce("axis", name);
    return nullptr;
}

// Gives the spelling frames use, for example "Left Ctrl" for "left ctrl", or an empty string for
// an unknown key. Both results are cached, so SDL is asked once per spelling.
std::string InputSystem::KeyName(const std::string& keyName) {
    auto it = keyNames.find(keyName);
    if (it != keyNames.end()) return it->second;
    SDL_Keycode code = SDL_GetKeyFromName(keyName.c_str());
    std::string canonical = code == SDLK_UNKNOWN ? "" : SDL_GetKeyName(code);
    if (canonical.empty()) WarnOnce("key", keyName);
    keyNames.emplace(keyName, canonical);
    return canonical;
}

namespace {
// Frames store names and bindings store codes, so each code is turned into its name for the
// search.
bool AnyKeyHeld(const InputFrame& f, const std::vector<int32_t>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](int32_t k) { return Contains(f.keys, SDL_GetKeyName(k)); });
}
}  // namespace

// While text is being captured, a button whose key is down does not count: with the shipped
// bindings typing "J" is no Fire1, but pad button "a" still is.
bool InputSystem::Held(const InputFrame& f, const ButtonBinding& b) const {
    return Contains(f.buttons, b.name) && !ButtonIdle(b.name) && !(textCapture && AnyKeyHeld(f, b.keys));
}

// Live devices give -1, 0 or 1; an injected frame can hold values in between, which are passed on
// as they are.
float InputSystem::GetAxisRaw(const std::string& axisName) {
    const AxisBinding* a = FindAxis(axisName);
    if (!a) return 0;
    // As in Held, an axis moved by a key is silent during text capture, while pads go on working.
    if (textCapture && (AnyKeyHeld(current, a->negativeKeys) || AnyKeyHeld(current, a->positiveKeys))) return 0;
    auto it = current.axes.find(axisName);
    if (it == current.axes.end()) return 0.0f;
    // Needed although frames are stripped, because HoldSharingWith adds holds without touching the
    // current frame.
    if (auto held = holds.axes.find(axisName); held != holds.axes.end() && (held->second > 0) == (it->second > 0)) return 0.0f;
    return it->second;
}

bool InputSystem::GetButton(const std::string& buttonName) {
    const ButtonBinding* b = FindButton(buttonName);
    return b && Held(current, *b);
}

bool InputSystem::GetButtonDown(const std::string& buttonName) {
    const ButtonBinding* b = FindButton(buttonName);
    // The previous frame is tested on its own rather than through Held, so the end of a text
    // capture does not turn a button long held into a new press.
    return b && Held(current, *b) && !Contains(previous.buttons, buttonName);
}

// A hold taken in this frame removes the button from `current` while `previous` still has it; the
// ButtonIdle test keeps that from passing as a release. For text capture the previous frame is
// asked, as the key is already gone from the current one.
bool InputSystem::GetButtonUp(const std::string& buttonName) {
    const ButtonBinding* b = FindButton(buttonName);
    return b && !Contains(current.buttons, buttonName) && Contains(previous.buttons, buttonName) && !ButtonIdle(buttonName) &&
           !(textCapture && AnyKeyHeld(previous, b->keys));
}

// The key queries do not look at textCapture, unlike those for buttons and axes.
bool InputSystem::GetKey(const std::string& keyName) {
    std::string n = KeyName(keyName);
    return !n.empty() && Contains(current.keys, n) && !KeyIdle(n);
}

bool InputSystem::GetKeyDown(const std::string& keyName) {
    std::string n = KeyName(keyName);
    return !n.empty() && Contains(current.keys, n) && !KeyIdle(n) && !Contains(previous.keys, n);
}

bool InputSystem::GetKeyUp(const std::string& keyName) {
    std::string n = KeyName(keyName);
    // As in GetButtonUp, a key that vanished because of a hold is not reported as let go.
    return !n.empty() && !Contains(current.keys, n) && Contains(previous.keys, n) && !KeyIdle(n);
}

// Compares the entries, not the counts: letting go of one key while pressing another still counts.
// Uses a plain search, so it serves names and mouse numbers alike.
bool InputSystem::AnyKeyDown() const {
    auto anyNew = [](const auto& cur, const auto& prev) {
        return std::any_of(cur.begin(), cur.end(),
                           [&](const auto& x) { return std::find(prev.begin(), prev.end(), x) == prev.end(); });
    };
    return anyNew(current.keys, previous.keys) || anyNew(current.buttons, previous.buttons) ||
           anyNew(current.mouseButtons, previous.mouseButtons);
}

float InputSystem::GetMouseAxis(const std::string& axisName) {
    if (axisName == "Mouse X") return current.mouseDelta.x;
    // Window pixels grow downwards; the axis reads upwards as positive.
    if (axisName == "Mouse Y") return -current.mouseDelta.y;
    WarnOnce("mouse axis", axisName);
    return 0;
}

// Takes the game's numbers, 0 left, 1 right, 2 middle; a number outside the range is simply not
// found.
bool InputSystem::GetMouseButton(int button) const {
    return std::find(current.mouseButtons.begin(), current.mouseButtons.end(), button) != current.mouseButtons.end();
}

// True in the one frame where the button is in the current list and missing from the previous one;
// GetMouseButtonUp tests the reverse.
bool InputSystem::GetMouseButtonDown(int button) const {
    auto& c = current.mouseButtons;
    auto& p = previous.mouseButtons;
    return std::find(c.begin(), c.end(), button) != c.end() && std::find(p.begin(), p.end(), button) == p.end();
}

bool InputSystem::GetMouseButtonUp(int button) const {
    auto& c = current.mouseButtons;
    auto& p = previous.mouseButtons;
    return std::find(c.begin(), c.end(), button) == c.end() && std::find(p.begin(), p.end(), button) != p.end();
}

}  // namespace engine
