#pragma once
// The touch layer of a level: an on-screen joystick and the punch, shift,
// pause and restart buttons. Its presence switches the hero to touch input
// (the hero finds it at creation); a keyboard still steers and punches
// beside it. The shift button waits off-screen, 200 canvas
// units to the right, until the hero holds a shift charge. The Space key
// doubles as the punch button. While a gamepad is in use the controls are
// hidden and the hero reads the pad as without touch controls.
//
// The layer is data/prefabs/touch_layer.json: the joystick under the left
// thumb; under the right one punch, with the shift button above it and
// pause and restart in the top-right corner. Its controls follow every
// finger, so steering and punching work at the same time. They are hidden
// while a panel holds the player (pause, record offer): the panel has its
// own buttons, and a held punch is let go.
//
// Data keys: "shiftButton" (the shift button's rectangle), "controls" (the
// object shown and hidden with the gamepad; default: none, always shown).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class OnScreenJoystick;
class RectTransform;
class SceneObject;
}  // namespace engine
class Player;
class PlayerSpecials;
class GamepadDetection;

class TouchInputController : public engine::Behaviour {
public:
    ENGINE_COMPONENT(TouchInputController)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(shiftButton, controls)

    static constexpr float SHIFT_BUTTON_HIDDEN_OFFSET = 200;  // canvas units to the right
    static constexpr float SHIFT_BUTTON_TWEEN_TIME = 0.3f;    // seconds of scaled time

    engine::Ref<Player> player;
    engine::Ref<PlayerSpecials> playerSpecials;
    engine::Ref<engine::RectTransform> shiftButton;
    engine::Vec3 shiftButtonPosStart;
    engine::Ref<engine::SceneObject> controls;
    engine::Ref<GamepadDetection> gamepadDetection;

    void Awake() override;
    void Update() override;

    void PunchButtonDown();
    void PunchBottonUp();
    void ShiftButtonClick();
    void RestartLevel();
    // Opens the pause panel (closes it when open).
    void PauseButtonClick();
    void ShowShiftButton();
    void HideShiftButton();
    void CheckPlayerScript();
    void CheckPlayerSpecialsScript();

    // The controls are on screen (no gamepad in use): the hero reads them.
    bool ControlsShown() const;
    // The layer's on-screen joystick, or none.
    engine::OnScreenJoystick* Joystick() const;
};
