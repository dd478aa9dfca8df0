#pragma once
// Input by name: bound axes and buttons, keyboard keys by SDL key name, the
// mouse, typed text and the names of connected game controllers.
//
// The runtime calls BeginFrame() once per frame before delivering the
// frame's SDL events to HandleEvent(); the game then reads the state. A press
// is visible for at least one frame: a key pressed and released between two
// frames is held in that frame and released at the next BeginFrame(), so
// every "down" and "up" can be derived from the previous and the current
// frame alone, which is what makes recorded frames replay exactly.
//
// Bindings file (data/input.json), the keys a designer edits:
//   "axes":    { NAME: axis }, an axis being
//     "negative", "positive"        lists of SDL key names ("Left", "A")
//     "padNegative", "padPositive"  lists of controller buttons ("dpleft")
//     "padAxis"                     a controller axis ("leftx", "lefty"), optional
//     "padAxisInverted"             true flips the stick (SDL's y grows downwards)
//     "deadZone"                    0..1, stick values inside it read 0 (default 0.19)
//   "buttons": { NAME: button }, a button being
//     "keys"                        list of SDL key names ("Left Ctrl", "Keypad Enter")
//     "pad"                         list of controller buttons ("a", "start",
//                                   "leftshoulder"), optional
// Controller names are SDL's game controller strings. Raw axis values are
// -1, 0 or +1: keys give their sign, the d-pad likewise, and a stick past
// the dead zone snaps to its sign. When sources disagree the first non-zero
// one wins, in the order keys, d-pad, stick.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"

union SDL_Event;

namespace engine {

struct AxisBinding {
    std::string name;
    std::vector<int32_t> negativeKeys;  // SDL key codes
    std::vector<int32_t> positiveKeys;
    std::vector<int> padNegative;  // SDL game controller buttons
    std::vector<int> padPositive;
    int padAxis = -1;  // SDL game controller axis, -1 for none
    bool padAxisInverted = false;
    float deadZone = 0.19f;
    bool operator==(const AxisBinding&) const = default;
};

struct ButtonBinding {
    std::string name;
    std::vector<int32_t> keys;
    std::vector<int> pad;
    bool operator==(const ButtonBinding&) const = default;
};

struct InputBindings {
    std::vector<AxisBinding> axes;
    std::vector<ButtonBinding> buttons;
    bool operator==(const InputBindings&) const = default;

    // The bindings the game ships with (the same as data/input.json).
    static InputBindings Defaults();
    // Reads bindings from JSON text; on a fault returns false with `error`
    // as "origin:line:col: message" or "origin: /json/path: message".
    static bool Parse(const std::string& text, const std::string& origin, InputBindings& out, std::string& error);
};

// Everything the game can read in one frame. Lists are sorted; axes holds
// only non-zero values.
struct InputFrame {
    std::vector<std::string> keys;      // held keys, SDL key names
    std::vector<std::string> buttons;   // held bound buttons
    std::map<std::string, float> axes;  // bound axes, raw values
    Vec2 mouseDelta;                    // window pixels moved this frame (y down)
    Vec2 mousePosition;                 // window pixels from the top-left corner
    std::vector<int> mouseButtons;      // held: 0 left, 1 right, 2 middle, 3, 4 extra
    std::string text;                   // text typed this frame, UTF-8
    std::vector<Vec2> touches;          // fingers on the screen, window pixels, in touch order
    std::string composition;            // the IME's text being composed (held until it changes)
    std::string paste;                  // text pasted this frame (Ctrl+V, Shift+Insert), UTF-8
    // Connected game controllers in connection order, then an empty name
    // for each slot a controller was unplugged from.
    std::vector<std::string> controllers;

    bool operator==(const InputFrame&) const = default;

    // One readable line, e.g. "h=-1 v=0 b=Fire1,Fire3 k=R m=0,0 p=120,80".
    // Fields: h, v (Horizontal, Vertical), a (other axes, NAME:VALUE), b
    // (buttons), k (keys), m (mouse delta), p (mouse position), mb (mouse
    // buttons), t (text), tp (touches, X,Y pairs), ime (composition), paste
    // (pasted text), c (controllers). Empty fields are left out; within a
    // value, spaces, commas, '%', '=' and ':' are written as %XX.
    std::string ToLine() const;
    // Whether ToLine would write the same line for `other`; cheaper than
    // writing both. Numbers compare bit for bit (-0 and 0 are written apart).
    bool WritesSameLine(const InputFrame& other) const;
    // Reads a line written by ToLine; false with `error` describing the
    // first fault (the caller adds the file and line).
    static bool FromLine(const std::string& line, InputFrame& out, std::string& error);
};

// A keyboard and one pad as a driver holds them, by the names the bindings
// file uses.
struct DeviceState {
    std::vector<std::string> keys;         // held keys, SDL key names ("Return", "Left Ctrl")
    std::vector<std::string> padButtons;   // held pad buttons, SDL names ("a", "start", "dpleft")
    std::map<std::string, float> padAxes;  // pad axes, SDL names ("leftx", "lefty"), -1..1, y down as SDL has it
};

// The held keys, bound buttons and raw axes these devices give under
// `bindings`, the same as the live devices would report them; the rest of
// the frame stays empty. Unknown names hold nothing.
InputFrame FrameOf(const InputBindings& bindings, const DeviceState& devices);

class InputSystem {
public:
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Replaces the bindings from a file. On a fault logs one line naming the
    // file and position (or the JSON path of the entry), returns false and
    // keeps the bindings in use.
    bool LoadBindings(const std::string& path);
    void SetBindings(InputBindings bindings);
    const InputBindings& Bindings() const { return bindings; }

    // Starts a frame: the current state becomes the previous one and this
    // frame's mouse movement and typed text start empty.
    void BeginFrame();
    // Window points to drawing pixels for the mouse and fingers, so pointer
    // positions (and replays) are in the renderer's pixels.
    void SetPointerScale(float pixelsPerPoint) { pointerScale = pixelsPerPoint > 0 ? pixelsPerPoint : 1; }
    // Takes one SDL event (keyboard, mouse, text, game controller); others
    // are ignored, and so is everything while injected frames drive input.
    void HandleEvent(const SDL_Event& event);

    float GetAxisRaw(const std::string& axisName);
    bool GetButton(const std::string& buttonName);
    bool GetButtonDown(const std::string& buttonName);
    bool GetButtonUp(const std::string& buttonName);

    // By SDL key name ("R", "Space", "Left", "Escape", "Return"), any case.
    bool GetKey(const std::string& keyName);
    bool GetKeyDown(const std::string& keyName);
    bool GetKeyUp(const std::string& keyName);
    // A key, mouse button or bound button went down this frame.
    bool AnyKeyDown() const;

    // "Mouse X" (pixels right) or "Mouse Y" (pixels up) moved this frame.
    float GetMouseAxis(const std::string& axisName);
    Vec2 MousePosition() const { return current.mousePosition; }
    // Buttons: 0 left, 1 right, 2 middle.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    const std::string& TextTyped() const { return current.text; }
    const std::string& Composition() const { return current.composition; }
    const std::string& PastedText() const { return current.paste; }
    // Fingers on the screen (window pixels); a finger that touched and left
    // within one frame is still here for that frame.
    const std::vector<Vec2>& Touches() const { return current.touches; }
    // The mouse moved or a button was held this frame, or a finger touches.
    bool PointerUsed() const;
    // Text entry with the IME's window placed at this rectangle (window
    // pixels from the top-left), and its end. Typed text (TextTyped,
    // Composition) only arrives in between; the runtime starts with it off
    // so no IME window opens during play.
    void StartTextInput(float x, float y, float w, float h);
    void StopTextInput();
    // While a text field has the keyboard, bound buttons and axes whose keys
    // are held read as idle (typing "x" or Backspace into a name is no punch
    // and no "go back"); pads and the key reads (GetKey) are unaffected.
    // Set by the interface system every frame.
    void SetTextCapture(bool on) { textCapture = on; }
    bool TextCapture() const { return textCapture; }
    // Inputs that read idle until released. A key, bound button or axis
    // direction held when a scene switches belongs to the scene it was
    // pressed in: in the new one it is not held, and makes no down and no up,
    // until it has been released once (an Escape held to skip the intro does
    // not pause the first level on its release). Recorded frames carry the
    // inputs already idle, and holding an input a frame does not show is a
    // no-op, so a replay that does the same again plays the same.
    //
    // HoldAllUntilReleased: everything held now, except what KeepAcrossScenes
    // names; called by the runtime when a scene switch succeeds.
    void HoldAllUntilReleased();
    // Inputs the game reads as held on purpose across a reload (holding R
    // restarts again and again): never held back by a scene switch.
    void KeepAcrossScenes(const std::vector<std::string>& keyNames, const std::vector<std::string>& buttonNames);
    // The interface used this frame's press of a bound button: the other
    // buttons and axis directions that share the physical key or pad button
    // it came from read idle until it is released (pad A clicking a panel's
    // Resume is no punch too), and so does the button itself unless
    // `keepItself` (a name panel still hears the Submit that confirmed it).
    void HoldSharingWith(const std::string& buttonName, bool keepItself);
    // Off, HoldSharingWith holds nothing: for replaying runs recorded before
    // it did (their frames carry the shared bindings on).
    void SetInterfaceHolds(bool on) { interfaceHolds = on; }
    const std::vector<std::string>& JoystickNames() const { return current.controllers; }
    // With a mouse and no touch screen: the held left button is also a
    // finger at the pointer (recorded as a touch, so replays carry it).
    void SetMouseActsAsTouch(bool on);

    // This frame's state after its events, without the inputs held back
    // until released (what recordings store).
    const InputFrame& Capture() const { return current; }
    // Replaces this frame's state (call after BeginFrame). From the first
    // call on, SDL events are ignored: a headless replay owns the input.
    void Inject(const InputFrame& frame);
    bool Injected() const { return injected; }

    // Closes the opened game controllers (before SDL shuts down).
    void CloseControllers();

private:
    struct Live;

    const ButtonBinding* FindButton(const std::string& name);
    const AxisBinding* FindAxis(const std::string& name);
    // Canonical SDL key name, or "" (warned once) when unknown.
    std::string KeyName(const std::string& keyName);
    void WarnOnce(const std::string& kind, const std::string& name);
    // Rebuilds the current frame from the live device state.
    void Refresh();

    InputBindings bindings;
    InputFrame previous;
    InputFrame current;
    bool injected = false;
    bool mouseActsAsTouch = false;
    bool textCapture = false;
    float pointerScale = 1;
    bool Held(const InputFrame& f, const ButtonBinding& b) const;
    // Forgets the holds of inputs a whole frame shows released.
    void ForgetReleased(const InputFrame& frame);
    // Takes the held inputs out of a frame.
    void StripHolds(InputFrame& f) const;
    // An input this frame's holds make idle (holds taken mid-frame are not
    // yet out of `current`).
    bool KeyIdle(const std::string& keyName) const;
    bool ButtonIdle(const std::string& buttonName) const;
    // The inputs reading idle until released: keys, buttons and axis
    // directions (the sign of the value held back), in a frame's form.
    InputFrame holds;
    // What the devices held at the end of the last event, before the holds.
    InputFrame liveHeld;
    std::vector<std::string> keptKeys, keptButtons;
    bool interfaceHolds = true;
    std::unique_ptr<Live> live;
    std::set<std::string> warned;
    std::map<std::string, std::string> keyNames;
};

}  // namespace engine
