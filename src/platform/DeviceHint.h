#pragma once
// A text label that names the keys of the device in use: the keyboard's,
// an Xbox or a PlayStation pad's buttons, or nothing on a touch screen
// (a finger taps what it sees). Unlike the platform pictures it follows the
// device while the scene runs, so a player who picks up the pad in a menu
// reads the pad's buttons at once.
//
// Data keys: "keyboardMessage", "xboxMessage", "psMessage", "touchMessage"
// (message ids; an empty one hides the label for that device). A pad of an
// unknown kind reads the Xbox line.
#include <string>

#include "engine/core/Behaviour.h"

class DeviceHint : public engine::Behaviour {
public:
    ENGINE_COMPONENT(DeviceHint)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(keyboardMessage, xboxMessage, psMessage, touchMessage)

    std::string keyboardMessage;
    std::string xboxMessage;
    std::string psMessage;
    std::string touchMessage;

    void Update() override;

    // The message for these decisions (touch wins, then a pad of its kind).
    const std::string& MessageFor(bool touch, bool gamepad, const std::string& controllerType) const;
};
