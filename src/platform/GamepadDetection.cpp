#include "platform/GamepadDetection.h"

#include "engine/core/Runtime.h"
#include "engine/core/Text.h"
#include "engine/input/Input.h"
#include "menus/ButtonController.h"

namespace {
// The pads are told apart by the length of the names the engine reports
// for them: "Controller (Xbox One For Windows)" and "Wireless Controller".
constexpr size_t XBOX_NAME_LENGTH = 33;
constexpr size_t PS4_NAME_LENGTH = 19;
}  // namespace

void GamepadDetection::Awake() {
    if (!engine::App().IsAndroid()) CheckForGamepad();
}

void GamepadDetection::Update() {
    if (engine::App().IsAndroid()) return;
    bool before = gamepadEnabled;
    CheckForGamepad();
    if (gamepadEnabled != before) ShowGamepadChange();
}

void GamepadDetection::ShowGamepadChange() {
    // A pad plugged in or pulled out while a menu is open: its buttons show
    // the select colour only while a pad is in use.
    for (ButtonController* button : engine::Scenes().Active().FindObjectsOfType<ButtonController>()) {
        if (gamepadEnabled) button->ActivateSelectColor();
        else button->DeactivateSelectColor();
    }
}

void GamepadDetection::CheckForGamepad() { CheckNames(engine::Input().JoystickNames()); }

void GamepadDetection::CheckNames(const std::vector<std::string>& names) {
    bool stopped = false;
    for (const std::string& name : names) {
        size_t length = engine::Utf8Length(name);
        if (length == XBOX_NAME_LENGTH) {
            Xbox_One_Controller = 1;
            PS4_Controller = 0;
            gamepadEnabled = true;
            controllerType = XBOX_ONE;
            return;
        }
        if (length == PS4_NAME_LENGTH) {
            Xbox_One_Controller = 0;
            PS4_Controller = 1;
            stopped = true;
            break;
        }
        if (length == 0) {
            Xbox_One_Controller = 0;
            PS4_Controller = 0;
            stopped = true;
            break;
        }
    }
    if (!stopped && Xbox_One_Controller == 1) {
        gamepadEnabled = true;
        controllerType = XBOX_ONE;
        return;
    }
    if (PS4_Controller == 1) {
        gamepadEnabled = true;
        controllerType = PS4;
    } else {
        gamepadEnabled = false;
    }
}
