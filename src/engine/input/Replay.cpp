/*
 * Turns replay text into frames and back again. Replay::Parse drives a ReplayReader until it stops
 * and gathers the frames, while a caller short of memory can pull them one at a time. The reader
 * takes three fixed lines first, then lets each keyword line update the header or the running
 * window size and focus, which are stamped on the frames that follow. The first fault is kept as
 * an error and ends the reading for good. The writing functions each build text for one part of
 * the format, so a change to a line must be made on both sides.
 */
#include "engine/input/Replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsBuild.h"

namespace engine {

namespace {

// Cuts spaces, tabs and carriage returns from both ends: "  a b " gives a = 2 and b = 4, so three
// characters, "a b". Text with nothing else in it gives an empty string.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// "WORD rest": the rest, trimmed, or nothing when the line is not that word.
std::optional<std::string> After(const std::string& line, const std::string& word) {
    // The character after the word must be a blank or the end of the line, or "scene-hash ab"
    // would pass for a "scene" line. A bare word matches and gives an empty string.
    if (line.rfind(word, 0) != 0 || (line.size() > word.size() && line[word.size()] != ' ' && line[word.size()] != '\t'))
        return std::nullopt;
    return Trim(line.substr(word.size()));
}

// Strict: the number must fill the whole text, so "", " 3", "+3" and "12x" fail, as does a value
// too big for Int. On failure `out` may still have changed, as "12x" stores 12.
template <class Int>
bool WholeNumber(const std::string& text, Int& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// "scene N loads N"
bool ParseEnding(const std::string& rest, Replay::Ending& out) {
    std::istringstream words(rest);
    std::string sceneWord, scene, loadsWord, loads, extra;
    words >> sceneWord >> scene >> loadsWord >> loads;
    // A missing word stays empty and fails its test, and a fifth word is refused, so "scene 2
    // loads 2 x" is no ending.
    return sceneWord == "scene" && loadsWord == "loads" && !(words >> extra) && WholeNumber(scene, out.scene) &&
           WholeNumber(loads, out.loads) && out.scene >= 0 && out.loads >= 0;
}

}  // namespace

// On a fault `out` keeps its old content, since frames gather in a local vector until the whole
// text has been read.
bool Replay::Parse(const std::string& text, const std::string& origin, Replay& out, std::string& error) {
    ReplayReader reader(text, origin);
    std::vector<Frame> frames;
    Frame f;
    while (reader.Next(f)) frames.push_back(f);
    if (!reader.Error().empty()) {
        error = reader.Error();
        return false;
    }
    // The header is copied after the last frame because the ending is read last. It replaces all
    // of `out`, including the frames, so they must be moved in afterwards.
    out = reader.Header();
    out.frames = std::move(frames);
    return true;
}

ReplayReader::ReplayReader(std::string_view text, std::string origin) : text(text), origin(std::move(origin)) {}

// Returns false so that callers can fail and return in one statement. `failed` stays set, which
// makes later calls of Next stop at once. The column is always given as 1.
bool ReplayReader::Fail(const std::string& message) {
    error = origin + ":" + std::to_string(lineNo) + ":1: " + message;
    failed = true;
    return false;
}

// The next line without its line end; false past the last one.
bool ReplayReader::ReadLine(std::string& out) {
    ++lineNo;
    if (pos >= text.size()) {
        out.clear();
        return false;
    }
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    out.assign(text.substr(pos, end - pos));
    // Steps over the newline. A final newline therefore adds no empty line, and a last line
    // without one leaves `pos` beyond the size, which the test above also takes as the end.
    pos = end + 1;
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
}

// Reads on through settings and blank lines until one line makes a frame. `frame` is written only
// on success, and the first call also reads the three fixed lines.
bool ReplayReader::Next(Replay::Frame& frame) {
    if (failed) return false;
    if (!started) {
        started = true;
        // The result is not needed here: past the end the line is cleared, and an empty line fails
        // the checks below.
        ReadLine(line);
        if (line != Replay::MAGIC) return Fail("not a replay file");
        ReadLine(line);
        auto scene = After(line, "scene");
        if (!scene || scene->empty()) return Fail("expected \"scene INDEX\" or \"scene NAME\"");
        r.scene = *scene;
        ReadLine(line);
        auto seed = After(line, "seed");
        if (!seed || !WholeNumber(*seed, r.seed)) return Fail("expected \"seed N\"");
    }
    auto fail = [this](const std::string& message) { return Fail(message); };
    while (ReadLine(line)) {
        if (Trim(line).empty()) continue;
        // Tested before any keyword, so even a second end line is refused, while blank lines after
        // the ending still pass.
        if (r.ending) return fail("nothing may follow the end line");
        if (auto hash = After(line, "scene-hash")) {
            if (framesRead || !r.sceneHash.empty()) return fail("the scene-hash line belongs right after the seed");
            if (hash->empty() || hash->find_first_not_of("0123456789abcdef") != std::string::npos)
                return fail("expected \"scene-hash HEX\"");
            r.sceneHash = *hash;
            continue;
        }
        if (auto rules = After(line, "rules")) {
            // The value -1 doubles as the mark for "no rules line yet", which is why negative
            // versions are refused.
            if (framesRead || r.rules >= 0) return fail("the rules line belongs before the first frame, once");
            if (!WholeNumber(*rules, r.rules) || r.rules < 0) {
                // A failed read can leave a value behind: "5x" stores 5 and "-3" stores -3. The
                // mark is put back so that Header() shows no rules version.
                r.rules = -1;
                return fail("expected \"rules N\"");
            }
            continue;
        }
        if (auto rest = After(line, "engine")) {
            if (framesRead || !r.physicsVersion.empty()) return fail("the engine line belongs before the first frame, once");
            std::istringstream words(*rest);
            std::string physics, floatMode, extra;
            words >> physics >> floatMode;
            // Stamps are short words of names, numbers and a few signs.
            auto word = [](const std::string& w) {
                return !w.empty() && w.size() <= 64 &&
                       w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._,=+-") ==
                           std::string::npos;
            };
            if ((words >> extra) || !word(physics) || !word(floatMode)) return fail("expected \"engine PHYSICS FLOATMODE\"");
            r.physicsVersion = physics;
            r.floatMode = floatMode;
            continue;
        }
        if (auto rest = After(line, "clock")) {
            if (framesRead || r.clock) return fail("the clock line belongs before the first frame, once");
            std::istringstream words(*rest);
            std::string t, u, f, a, extra;
            words >> t >> u >> f >> a;
            Replay::Clock c;
            auto number = [](const std::string& text, double& out) {
                auto p = std::from_chars(text.data(), text.data() + text.size(), out);
                return !text.empty() && p.ec == std::errc() && p.ptr == text.data() + text.size() && std::isfinite(out) &&
                       out > -1e9 && out < 1e9;
            };
            // All four numbers must be there: with three, the last word stays empty and fails. The
            // remainder may be negative, from -1 to 1, but the clocks may not.
            if ((words >> extra) || !number(t, c.time) || !number(u, c.unscaledTime) || !number(f, c.fixedTime) ||
                !number(a, c.fixedRemainder) || c.fixedRemainder > 1 || c.fixedRemainder < -1 || c.time < 0 ||
                c.unscaledTime < 0 || c.fixedTime < 0)
                return fail("expected \"clock TIME UNSCALED FIXED REMAINDER\" (seconds)");
            r.clock = c;
            continue;
        }
        if (auto rest = After(line, "before")) {
            if (framesRead || r.before) return fail("the before line belongs before the first frame, once");
            InputFrame held;
            std::string problem;
            if (!InputFrame::FromLine(*rest, held, problem))
                return fail("bad before line" + (problem.empty() ? std::string() : ": " + problem));
            r.before = std::move(held);
            continue;
        }
        if (Trim(line) == "unfocused") {
            if (framesRead) return fail("\"unfocused\" belongs before the first frame");
            r.unfocused = true;
            // Frames start out unfocused until a "focus 1" line, while r.unfocused goes on telling
            // how the run began.
            focused = false;
            continue;
        }
        if (Trim(line) == "touch") {
            if (framesRead) return fail("\"touch\" belongs before the first frame");
            r.touch = true;
            continue;
        }
        if (auto rest = After(line, "window")) {
            std::istringstream words(*rest);
            std::string w, h, extra;
            words >> w >> h;
            // May appear between frames too, and the size holds until the next window line. The
            // numbers go straight into the running size, which is harmless on failure because no
            // frame follows a fault.
            if ((words >> extra) || !WholeNumber(w, windowWidth) || !WholeNumber(h, windowHeight) || windowWidth < 1 ||
                windowHeight < 1 || windowWidth > Replay::MAX_WINDOW_SIZE || windowHeight > Replay::MAX_WINDOW_SIZE)
                return fail("expected \"window WIDTH HEIGHT\" (1 to 16384 pixels each)");
            continue;
        }
        if (auto rest = After(line, "focus")) {
            if (*rest != "0" && *rest != "1") return fail("expected \"focus 0\" or \"focus 1\"");
            focused = *rest == "1";
            continue;
        }
        if (auto rest = After(line, "end")) {
            Replay::Ending e;
            if (!ParseEnding(*rest, e)) return fail("expected \"end scene N loads N\"");
            r.ending = e;
            continue;
        }
        // Any line that matched no keyword is taken as a frame, so a misspelt keyword is reported
        // as a bad delta time. A fresh frame keeps the last one's position from carrying over.
        Replay::Frame f;
        // The hero's position is the last word when present; it is not input.
        if (size_t at = line.rfind(" at="); at != std::string::npos) {
            std::string pos = Trim(line.substr(at + 4));
            size_t comma = pos.find(',');
            auto part = [](const std::string& text, float& out) {
                auto p = std::from_chars(text.data(), text.data() + text.size(), out);
                return !text.empty() && p.ec == std::errc() && p.ptr == text.data() + text.size() && std::isfinite(out);
            };
            if (comma == std::string::npos || !part(pos.substr(0, comma), f.x) || !part(pos.substr(comma + 1), f.y))
                return fail("bad frame: expected \"at=X,Y\" (world units)");
            f.hasPosition = true;
            // The position is cut off before the input is parsed: "0.5 h=1 at=3,4" leaves "0.5
            // h=1".
            line.erase(at);
        }
        size_t space = line.find(' ');
        std::string dtText = line.substr(0, space);
        auto parsed = std::from_chars(dtText.data(), dtText.data() + dtText.size(), f.deltaTime);
        // Written as negated comparisons so that "nan", which from_chars accepts, is refused too.
        if (parsed.ec != std::errc() || parsed.ptr != dtText.data() + dtText.size() || !(f.deltaTime >= 0) || !(f.deltaTime <= 1))
            return fail("bad frame: expected a delta time from 0 to 1 seconds");
        std::string problem;
        if (!InputFrame::FromLine(space == std::string::npos ? "" : line.substr(space + 1), f.input, problem))
            return fail("bad frame" + (problem.empty() ? std::string() : ": " + problem));
        f.windowWidth = windowWidth;
        f.windowHeight = windowHeight;
        f.focused = focused;
        ++framesRead;
        frame = std::move(f);
        return true;
    }
    // The text ended without a fault, so Error() stays empty; that is how a caller tells this from
    // a failure. A missing end line is accepted.
    return false;
}

// The first three lines must keep this order, as the reader expects them by position; the optional
// ones follow.
std::string Replay::HeaderText(const std::string& scene, uint64_t seed, bool touch, const std::string& sceneHash) {
    return std::string(MAGIC) + "\nscene " + scene + "\nseed " + std::to_string(seed) + "\n" +
           (sceneHash.empty() ? std::string() : "scene-hash " + sceneHash + "\n") + (touch ? "touch\n" : "");
}

std::string Replay::ContentHash(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    // Bytes are taken as unsigned, so those from 0x80 up hash alike whether or not char is signed.
    // The product wraps at 64 bits by design.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen digits and the closing zero. Leading zeros are kept, and the digits are lowercase
    // because the reader refuses capitals.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::string Replay::FrameLine(float deltaTime, const InputFrame& input) {
    return FormatFloat(deltaTime) + ' ' + input.ToLine() + '\n';
}

// No space is added before the position, since PositionText brings its own, and the reader
// searches for " at=" with it.
std::string Replay::FrameLine(float deltaTime, const InputFrame& input, float x, float y) {
    return FormatFloat(deltaTime) + ' ' + input.ToLine() + PositionText(x, y) + "\n";
}

std::string Replay::PositionText(float x, float y) {
    auto fixed3 = [](float v) {
        // Large enough for any finite float: 39 digits, a sign, the point and 3 decimals make 44.
        // For example, 1.23456 becomes "1.235".
        char text[48];
        auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
        return std::string(text, r.ptr);
    };
    return " at=" + fixed3(x) + "," + fixed3(y);
}

std::string Replay::RulesLine(int rules) { return "rules " + std::to_string(rules) + "\n"; }

// Each stamp must be one word of at most 64 letters, digits or the signs the reader allows, or the
// line will not read back.
std::string Replay::EngineLine() { return "engine " + PhysicsBuild::PhysicsVersion() + " " + PhysicsBuild::FloatMode() + "\n"; }

std::string Replay::ClockLine(const Clock& c) {
    // Shortest round-trip form: the clocks come back bit for bit.
    auto exact = [](double v) {
        char text[40];
        auto r = std::to_chars(text, text + sizeof text, v);
        return std::string(text, r.ptr);
    };
    return "clock " + exact(c.time) + " " + exact(c.unscaledTime) + " " + exact(c.fixedTime) + " " + exact(c.fixedRemainder) +
           "\n";
}

// Write it before the frames it applies to, as the reader leaves earlier ones unchanged.
std::string Replay::WindowLine(int width, int height) {
    return "window " + std::to_string(width) + " " + std::to_string(height) + "\n";
}

std::string Replay::BeforeLine(const InputFrame& input) { return "before " + input.ToLine() + "\n"; }

std::string Replay::FocusLine(bool focused) { return focused ? "focus 1\n" : "focus 0\n"; }

// Both numbers must be 0 or more to read back, so an Ending still holding its default scene of -1
// would be refused.
std::string Replay::EndingLine(const Ending& e) {
    return "end scene " + std::to_string(e.scene) + " loads " + std::to_string(e.loads) + "\n";
}

}  // namespace engine
