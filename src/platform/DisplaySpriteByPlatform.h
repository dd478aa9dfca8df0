#pragma once
// Shows the picture for the device in use, once, when the scene starts:
// phone or tablet (or touch controls on), computer without gamepad, Xbox One
// or PS4 controller.
// The picture goes to the object's sprite, or to its interface image when
// it has no sprite. It reads the decisions in Start, after every
// DetectPlatform and GamepadDetection of the scene has decided in Awake; a
// pad plugged in later changes the picture at the next scene load.
//
// Data keys: "spriteMobile", "spritePC", "spriteXBOX", "spritePS" (picture
// names); an empty name leaves the picture as the scene set it.
#include <string>

#include "engine/core/Behaviour.h"
#include "platform/GamepadDetection.h"

class DetectPlatform;

class DisplaySpriteByPlatform : public engine::Behaviour {
public:
    ENGINE_COMPONENT(DisplaySpriteByPlatform)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(spriteMobile, spritePC, spriteXBOX, spritePS)

    // The controller kinds it compares with: the detection's own.
    static constexpr const char* XBOX_ONE = GamepadDetection::XBOX_ONE;
    static constexpr const char* PS4 = GamepadDetection::PS4;

    std::string spriteMobile;
    std::string spritePC;
    std::string spriteXBOX;
    std::string spritePS;

    void Start() override;

    // The picture for these decisions; empty: leave the scene's picture.
    std::string ChoosePicture(bool mobile, bool gamepad, const std::string& controllerType) const;

private:
    void Show(const std::string& picture);
};
