/*
 * Picks one picture name in Start from the scene's platform and gamepad detectors, then hands it
 * to Show, which writes it to a graphic on the same object.
 */
#include "platform/DisplaySpriteByPlatform.h"

#include "engine/core/Application.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Graphic.h"
#include "engine/render/Renderer.h"
#include "platform/DetectPlatform.h"
#include "platform/GamepadDetection.h"

void DisplaySpriteByPlatform::Configure(engine::PropReader& r) { ReadFields(r); }

// Touch outranks a connected pad. A pad of neither known kind gives an empty name, which Show
// ignores.
std::string DisplaySpriteByPlatform::ChoosePicture(bool mobile, bool gamepad, const std::string& controllerType) const {
    if (mobile) return spriteMobile;
    if (!gamepad) return spritePC;
    if (controllerType == XBOX_ONE) return spriteXBOX;
    if (controllerType == PS4) return spritePS;
    return {};
}

void DisplaySpriteByPlatform::Start() {
    engine::Scene& scene = engine::Scenes().Active();
    auto* platform = scene.FindObjectOfType<DetectPlatform>();
    auto* pad = scene.FindObjectOfType<GamepadDetection>();
    // Touch controls on a computer (--touch) ask for the touch pictures too:
    // the buttons on screen are what the player presses.
    const bool touch = (platform && platform->GetMobilePlatform()) || engine::App().touchControls;
    // A scene without a GamepadDetection counts as having no pad, so it gets spritePC unless touch
    // applies.
    Show(ChoosePicture(touch, pad && pad->GetGamepadStatus(), pad ? pad->GetControllerType() : std::string()));
}

void DisplaySpriteByPlatform::Show(const std::string& picture) {
    if (picture.empty()) return;
    // An object with both graphics has just its sprite changed.
    if (auto* spriteRenderer = Owner().GetComponent<engine::Sprite>()) spriteRenderer->image = picture;
    else if (auto* image = Owner().GetComponent<engine::Image>()) image->image = picture;
}
