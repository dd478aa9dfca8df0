#pragma once
// Decides every frame, from the names of the connected game controllers,
// whether a gamepad is in use and whether it is an Xbox One or a PS4 pad.
// Pads are hot-plugged: when the decision changes between two frames, every
// active ButtonController of the scene shows it at once (select colour on
// with a pad, off without).
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

class GamepadDetection : public engine::Behaviour {
public:
    ENGINE_COMPONENT(GamepadDetection)

    static constexpr const char* XBOX_ONE = "XBOX_ONE";
    static constexpr const char* PS4 = "PS4";

    bool gamepadEnabled = false;
    int Xbox_One_Controller = 0;
    int PS4_Controller = 0;
    std::string controllerType;  // empty until a controller was recognised

    void Awake() override;
    void Update() override;

    bool GetGamepadStatus() const { return gamepadEnabled; }
    const std::string& GetControllerType() const { return controllerType; }
    void CheckForGamepad();
    // The check on a given list of names (the engine's order).
    void CheckNames(const std::vector<std::string>& names);

private:
    void ShowGamepadChange();
};
