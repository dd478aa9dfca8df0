/*
 * Plays the game with random input that a seed can repeat. NextFrame works through one gesture at
 * a time, held for its frames and then released for its gap, and asks the generator for the
 * current device for another once both are spent. The random draws share one rng, so adding,
 * removing or reordering a draw changes what a given seed does from there on. Keyboard and touch
 * gestures also look at the live interface, so a repeat needs the game to behave the same as well.
 */
#include "platform/ExploreInput.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/OnScreenJoystick.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/Selectable.h"
#include "engine/interface/TouchButton.h"
#include "engine/interface/UiSystem.h"
#include "platform/ExploreChecks.h"

namespace {
const std::vector<std::string> DIRECTION_KEYS = {"Up", "Down", "Left", "Right", "W", "A", "S", "D"};
const std::vector<std::string> WALK_KEYS = {"Left", "Right", "A", "D"};
const std::vector<std::string> PUNCH_KEYS = {"X", "J", "Left Ctrl", "Space"};
const std::vector<std::string> SHIFT_KEYS = {"C", "K", "Left Shift"};
const std::vector<std::string> DPAD = {"dpup", "dpdown", "dpleft", "dpright"};
// Letters a player types into the name field; a space now and then.
const std::string LETTERS = "abcdefghijklmnopqrstuvwxyz ";

// Seconds to frames at the fixed 1/60 s step.
int Frames(float seconds) { return std::max(1, static_cast<int>(seconds * 60.0f + 0.5f)); }

// The result is in canvas units; NextFrame converts to window positions when it sends the touches.
engine::Vec2 Centre(const engine::SceneObject& obj) { return engine::CanvasRectOf(obj).Center(); }

// The engine's generator steps its state by the same constant that spreads
// seeds, so seeds N and N + 1 would give one walk shifted by a press;
// mixing the seed first gives each its own walk.
uint64_t Mixed(uint64_t seed) {
    // Without this first step a seed of 0 would stay 0 through the shifts and multiplications.
    // Each step can be undone, so two different seeds cannot end in the same state.
    uint64_t z = seed ^ 0xD1B54A32D192ED03ull;
    z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDull;
    z = (z ^ (z >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return z ^ (z >> 33);
}
}  // namespace

// Compares with the names NameOf gives, in exact case, and leaves out untouched when none matches.
bool ExploreInput::ParseDevice(const std::string& name, Device& out) {
    for (Device d : {Device::Keyboard, Device::Pad, Device::Touch})
        if (name == NameOf(d)) {
            out = d;
            return true;
        }
    return false;
}

const char* ExploreInput::NameOf(Device d) {
    switch (d) {
        case Device::Keyboard: return "keyboard";
        case Device::Pad: return "pad";
        case Device::Touch: return "touch";
    }
    return "";
}

ExploreInput::ExploreInput(uint64_t seed, Device d) : rng(Mixed(seed)), device(d) {
    // Drawn for each device, not just the pad, so keyboard and touch runs also begin one draw into
    // the sequence.
    padName = rng.Range(0, 2) == 0 ? XBOX_PAD_NAME : PS4_PAD_NAME;
}

// Returns an index with a chance in proportion to its weight. With weights 20, 10 and 18, a draw
// of 25 passes the first, leaves 5, and falls within the 10, giving index 1. A weight of 0 is
// never picked by the loop, since the remainder is not below 0; callers use this to rule a case
// out.
size_t ExploreInput::Pick(std::initializer_list<int> weights) {
    int total = 0;
    for (int w : weights) total += w;
    int at = rng.Range(0, total);
    size_t i = 0;
    for (int w : weights) {
        if (at < w) return i;
        at -= w;
        ++i;
    }
    return weights.size() - 1;
}

ExploreInput::Gesture ExploreInput::NextKeyboardGesture() {
    Gesture g;
    // A short press of 2 to 6 frames, then 3 to 15 frames with nothing held, so that the next tap
    // arrives as a new press.
    auto tap = [&](std::vector<std::string> keys) {
        g.held.keys = std::move(keys);
        g.frames = rng.Range(2, 7);
        g.gap = rng.Range(3, 16);
    };
    const bool editing = engine::Ui().Editing() != nullptr;
    // The case numbers are positions in this list, so weights and cases must be changed together.
    // Typing a letter weighs 4 of 93 in normal play, about 4 percent, and 60 of 149 while a text
    // field is edited, about 40 percent.
    switch (Pick({30, 18, 5, 1, 5, 12, 8, 2, 2, editing ? 60 : 4, 6})) {
        case 0: tap({OneOf(DIRECTION_KEYS)}); break;
        case 1: tap({rng.Range(0, 4) == 0 ? "Keypad Enter" : "Return"}); break;
        case 2: tap({"Escape"}); break;
        case 3:  // held: skips the intro
            g.held.keys = {"Escape"};
            // At 60 frames a second this is 48 to 119 frames, far longer than a tap.
            g.frames = rng.Range(Frames(0.8f), Frames(2.0f));
            g.gap = 10;
            break;
        case 4: tap({"Backspace"}); break;
        case 5:  // walk, now and then punching on the way
            g.held.keys = {OneOf(WALK_KEYS)};
            if (rng.Range(0, 3) == 0) g.held.keys.push_back(OneOf(PUNCH_KEYS));
            g.frames = rng.Range(Frames(0.3f), Frames(2.5f));
            // A gap of 0 is possible: the next gesture then follows with no released frame between
            // them.
            g.gap = rng.Range(0, 10);
            break;
        case 6: {
            std::vector<std::string> keys{OneOf(PUNCH_KEYS)};
            if (rng.Range(0, 2) == 0) keys.push_back(OneOf(DIRECTION_KEYS));
            g.held.keys = keys;
            g.frames = rng.Range(Frames(0.2f), Frames(0.6f));
            g.gap = rng.Range(5, 30);
            break;
        }
        case 7: tap({OneOf(SHIFT_KEYS)}); break;
        case 8:  // held: restarts the level
            g.held.keys = {"R"};
            g.frames = rng.Range(Frames(0.5f), Frames(2.0f));
            g.gap = 10;
            break;
        case 9: {  // a letter, as a keyboard types it: the key held and its text
            const char c = LETTERS[static_cast<size_t>(rng.Range(0, static_cast<int>(LETTERS.size())))];
            // One letter in four is typed as a capital. The key name below is upper case either
            // way, and a space is sent as the key "Space".
            g.text = std::string(1, rng.Range(0, 4) == 0 ? static_cast<char>(std::toupper(c)) : c);
            g.held.keys = {c == ' ' ? std::string("Space") : std::string(1, static_cast<char>(std::toupper(c)))};
            g.frames = rng.Range(2, 5);
            g.gap = rng.Range(2, 8);
            break;
        }
        // A pause: nothing is held, and the wait lasts 11 to 60 frames in all.
        default:
            g.frames = 1;
            g.gap = rng.Range(10, 60);
            break;
    }
    return g;
}

ExploreInput::Gesture ExploreInput::NextPadGesture() {
    Gesture g;
    auto tap = [&](std::vector<std::string> buttons) {
        g.held.padButtons = std::move(buttons);
        g.frames = rng.Range(2, 7);
        g.gap = rng.Range(3, 16);
    };
    // Pushes one axis of the left stick, either way, by anything from a light tilt of 0.3 up to
    // full.
    auto stick = [&] {
        const float sign = rng.Range(0, 2) == 0 ? -1.0f : 1.0f;
        g.held.padAxes[rng.Range(0, 2) == 0 ? "leftx" : "lefty"] = sign * rng.Range(0.3f, 1.0f);
    };
    // As with the keyboard, the position in the list is the case number; the last weight belongs
    // to default, the pause.
    switch (Pick({20, 10, 18, 6, 5, 1, 12, 6, 2, 2, 4, 6})) {
        case 0: tap({OneOf(DPAD)}); break;
        case 1:
            stick();
            g.frames = rng.Range(2, 8);
            g.gap = rng.Range(3, 16);
            break;
        case 2: tap({"a"}); break;
        case 3: tap({"b"}); break;
        case 4: tap({"start"}); break;
        case 5:  // held: skips the intro
            g.held.padButtons = {"start"};
            g.frames = rng.Range(Frames(0.8f), Frames(2.0f));
            g.gap = 10;
            break;
        case 6:  // walk, now and then punching on the way
            // Half of the walks use the stick at full tilt and half the directional pad. The punch
            // is appended below, so it joins a held direction button instead of replacing it.
            if (rng.Range(0, 2) == 0) g.held.padAxes["leftx"] = rng.Range(0, 2) == 0 ? -1.0f : 1.0f;
            else g.held.padButtons = {rng.Range(0, 2) == 0 ? "dpleft" : "dpright"};
            if (rng.Range(0, 3) == 0) g.held.padButtons.push_back("a");
            g.frames = rng.Range(Frames(0.3f), Frames(2.5f));
            g.gap = rng.Range(0, 10);
            break;
        case 7: {
            g.held.padButtons = {"a"};
            if (rng.Range(0, 2) == 0) g.held.padButtons.push_back(OneOf(DPAD));
            g.frames = rng.Range(Frames(0.2f), Frames(0.6f));
            g.gap = rng.Range(5, 30);
            break;
        }
        case 8: tap({"x"}); break;
        case 9:  // held: restarts the level
            g.held.padButtons = {"y"};
            g.frames = rng.Range(Frames(0.5f), Frames(2.0f));
            g.gap = 10;
            break;
        case 10: tap({rng.Range(0, 2) == 0 ? "leftshoulder" : "rightshoulder"}); break;
        default:
            g.frames = 1;
            g.gap = rng.Range(10, 60);
            break;
    }
    return g;
}

// Aims at what the scene holds when the gesture is chosen. The positions are then fixed, so a
// finger does not follow a control that moves or vanishes meanwhile.
ExploreInput::Gesture ExploreInput::NextTouchGesture() {
    Gesture g;
    const engine::Scene& scene = engine::Scenes().Active();
    std::vector<engine::Vec2> controls, touchButtons, sticks;
    for (const engine::Selectable* s : ExploreChecks::ShownControls(scene)) controls.push_back(Centre(s->Owner()));
    for (const engine::TouchButton* b : scene.FindObjectsOfType<engine::TouchButton>())
        touchButtons.push_back(Centre(b->Owner()));
    for (const engine::OnScreenJoystick* j : scene.FindObjectsOfType<engine::OnScreenJoystick>())
        sticks.push_back(Centre(j->Owner()));
    // Offsets each axis on its own, so the points fill a square around p. A braced list is
    // evaluated left to right, which fixes that x is drawn before y and keeps a seed repeatable.
    auto near = [&](engine::Vec2 p, float spread) {
        return engine::Vec2{p.x + rng.Range(-spread, spread), p.y + rng.Range(-spread, spread)};
    };
    auto anywhere = [&] {
        return engine::Vec2{rng.Range(0.0f, engine::Canvas::REFERENCE_WIDTH), rng.Range(0.0f, engine::Canvas::REFERENCE_HEIGHT)};
    };
    g.frames = rng.Range(2, 9);
    g.gap = rng.Range(4, 20);
    // Missing touch buttons or sticks get weight 0, so OneOf is not asked to choose from an empty
    // list. Case 0 keeps its weight and touches a random point when no control is shown.
    switch (Pick({50, touchButtons.empty() ? 0 : 12, sticks.empty() ? 0 : 18, 12, 8})) {
        case 0: g.fingers = {controls.empty() ? anywhere() : near(OneOf(controls), 20)}; break;
        case 1:
            g.fingers = {near(OneOf(touchButtons), 20)};
            // The restart button wants holding; punches are held as well.
            if (rng.Range(0, 2) == 0) g.frames = rng.Range(Frames(0.3f), Frames(2.0f));
            break;
        case 2: {  // steer: land on the stick, push it, maybe punch meanwhile
            g.fingers = {near(OneOf(sticks), 15)};
            // Two pushes in three go sideways, the rest up or down.
            const bool sideways = rng.Range(0, 3) != 0;
            const float push = (rng.Range(0, 2) == 0 ? -1.0f : 1.0f) * rng.Range(40.0f, 160.0f);
            g.steer = sideways ? engine::Vec2{push, 0} : engine::Vec2{0, push};
            // The punching finger must come second, because NextFrame applies steer to the first
            // finger alone.
            if (!touchButtons.empty() && rng.Range(0, 3) == 0) g.fingers.push_back(near(OneOf(touchButtons), 15));
            g.frames = rng.Range(Frames(0.3f), Frames(2.5f));
            g.gap = rng.Range(0, 10);
            break;
        }
        case 3: g.fingers = {anywhere()}; break;
        default:
            g.frames = 1;
            g.gap = rng.Range(10, 60);
            break;
    }
    return g;
}

bool ExploreInput::NextFrame(engine::InputFrame& frame) {
    // With 3 frames and a gap of 4, counts 0 to 2 are held, 3 to 6 are released, and 7 brings the
    // next gesture. The started flag forces a choice on the first call.
    if (!started || frameInGesture >= gesture.frames + gesture.gap) {
        started = true;
        frameInGesture = 0;
        gesture = device == Device::Keyboard ? NextKeyboardGesture()
                  : device == Device::Pad    ? NextPadGesture()
                                             : NextTouchGesture();
    }
    const bool holding = frameInGesture < gesture.frames;
    if (holding) {
        frame = engine::FrameOf(engine::Input().Bindings(), gesture.held);
        // The text goes out once, on the first frame, so a letter held for several frames is typed
        // a single time.
        if (frameInGesture == 0) frame.text = gesture.text;
        // A finger lands first and is pushed from the next frame on.
        for (size_t i = 0; i < gesture.fingers.size(); ++i) {
            engine::Vec2 at = gesture.fingers[i];
            if (i == 0 && frameInGesture > 0) at = at + gesture.steer;
            frame.touches.push_back(engine::Canvas::CanvasToWindow(at));
        }
    } else {
        // An empty frame lets go of every key, button and finger.
        frame = {};
    }
    // Set after both branches, since the gap clears the frame; otherwise the pad would seem
    // unplugged between gestures.
    if (device == Device::Pad) frame.controllers = {padName};
    ++frameInGesture;
    // The input has no end of its own, so the caller decides when a run stops.
    return true;
}
