#pragma once
// A menu button's extras: the selection colour shown with a gamepad, a
// small pressed-in scale, the click sound, and the pause panel's two scene
// jumps (reload the level, go to the main menu).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class Button;
}  // namespace engine
class SFXManager;

class ButtonController : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ButtonController)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(selectColor, scaleChange, tweenDuration)

    engine::Ref<engine::RectTransform> rectTransform;  // the button's rectangle
    engine::Color selectColor{0, 1, 0.88f, 1};         // selected colour with a gamepad
    float scaleChange = -0.05f;                        // added to x and y for the pressed-in look
    float tweenDuration = 0.2f;                        // seconds of real time
    engine::Vec3 tweenTargetScale;
    engine::Vec3 restScale;
    engine::Ref<SFXManager> sFXManager;

    void Awake() override;

    void ActivateSelectColor();
    void DeactivateSelectColor();
    void TweenToTargetScale();
    void TweenToRestScale();
    void PlayClickSound();
    void ReloadLevel();
    void LoadMainMenu();

private:
    engine::Button* ButtonOf() const;
    void TweenScale(engine::Vec3 end);
};
