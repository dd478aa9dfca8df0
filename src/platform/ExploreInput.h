#pragma once
// Seeded random input of one device at a time, for `blockfall --explore`:
// a player who knows nothing and presses everything, leaning towards what
// moves through the game (directions and confirm) so a walk reaches levels,
// their panels, the options and the level selection.
//
//   keyboard  arrows and WASD (tapped, or held to walk), Enter, Escape
//             (tapped, or held to skip the intro), Backspace, punch and
//             shift keys, a held R, letters typed (more of them while a
//             text field is edited)
//   pad       the pad buttons and stick the bindings name, with a
//             controller in the frame's list so the game sees a pad
//   touch     fingers only: taps on the controls shown, on the touch
//             buttons and anywhere, and the joystick steered
//
// The same seed gives the same presses for the same screens: the choices
// come from a generator of its own, never from the clock or the game's.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/input/InputSource.h"

namespace engine {
class Scene;
}

class ExploreInput : public engine::InputSource {
public:
    enum class Device { Keyboard, Pad, Touch };
    static bool ParseDevice(const std::string& name, Device& out);
    static const char* NameOf(Device device);

    // The names the game tells pads apart by (GamepadDetection).
    static constexpr const char* XBOX_PAD_NAME = "Controller (Xbox One For Windows)";
    static constexpr const char* PS4_PAD_NAME = "Wireless Controller";

    ExploreInput(uint64_t seed, Device device);
    bool NextFrame(engine::InputFrame& frame) override;

private:
    // One press or hold: what is held for `frames` frames, then nothing for
    // `gap` frames. Typed text arrives in the first frame.
    struct Gesture {
        engine::DeviceState held;
        std::string text;
        std::vector<engine::Vec2> fingers;  // canvas units
        engine::Vec2 steer;                 // moves the first finger after it landed (canvas units)
        int frames = 1;
        int gap = 0;
    };
    Gesture NextKeyboardGesture();
    Gesture NextPadGesture();
    Gesture NextTouchGesture();
    // Weighted choice: the index of the picked weight.
    size_t Pick(std::initializer_list<int> weights);
    template <class T>
    const T& OneOf(const std::vector<T>& items) {
        return items[static_cast<size_t>(rng.Range(0, static_cast<int>(items.size())))];
    }

    engine::Random rng;
    Device device;
    std::string padName;
    Gesture gesture;
    int frameInGesture = 0;
    bool started = false;
};
