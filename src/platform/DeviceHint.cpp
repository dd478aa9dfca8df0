/*
 * Works out the device in use anew each frame from the scene's detectors and the touch setting,
 * and puts the matching message on its own object's label.
 */
#include "platform/DeviceHint.h"

#include "engine/core/Application.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/TextLabel.h"
#include "platform/DetectPlatform.h"
#include "platform/GamepadDetection.h"

void DeviceHint::Configure(engine::PropReader& r) { ReadFields(r); }

// A pad whose type is not PS4, an empty type included, gets the Xbox message. The reference points
// at a member, so it lasts as long as this component.
const std::string& DeviceHint::MessageFor(bool touch, bool gamepad, const std::string& controllerType) const {
    if (touch) return touchMessage;
    if (!gamepad) return keyboardMessage;
    return controllerType == GamepadDetection::PS4 ? psMessage : xboxMessage;
}

void DeviceHint::Update() {
    auto* label = Owner().GetComponent<engine::TextLabel>();
    if (!label) return;
    engine::Scene& scene = engine::Scenes().Active();
    auto* platform = scene.FindObjectOfType<DetectPlatform>();
    auto* pad = scene.FindObjectOfType<GamepadDetection>();
    const bool touch = engine::App().touchControls || (platform && platform->GetMobilePlatform());
    const std::string& message =
        MessageFor(touch, pad && pad->GetGamepadStatus(), pad ? pad->GetControllerType() : std::string());
    // The label stays enabled with no text, so its layout is kept.
    if (label->message != message) label->SetMessage(message);
    // Like the text above, the enabled state is written only when it differs, so an unchanged
    // device causes no writes.
    if (label->Enabled() != !message.empty()) label->SetEnabled(!message.empty());
}
