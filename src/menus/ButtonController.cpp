#include "menus/ButtonController.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/interface/Button.h"
#include "engine/interface/RectTransform.h"
#include "levels/LevelController.h"
#include "levels/SceneLoader.h"
#include "platform/GamepadDetection.h"

void ButtonController::Configure(engine::PropReader& r) { ReadFields(r); }

// At creation rather than at the first frame: a panel calls
// ActivateSelectColor in the frame it opens, before its buttons' Start.
void ButtonController::Awake() {
    sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
    rectTransform = Owner().GetComponent<engine::RectTransform>();
    restScale = Owner().LocalScale();
    tweenTargetScale = {restScale.x + scaleChange, restScale.y + scaleChange, restScale.z};
}

engine::Button* ButtonController::ButtonOf() const { return Owner().GetComponent<engine::Button>(); }

void ButtonController::ActivateSelectColor() {
    auto* pad = engine::Scenes().Active().FindObjectOfType<GamepadDetection>();
    if (!pad || !pad->gamepadEnabled) return;
    if (auto* button = ButtonOf()) button->colors.selectedColor = selectColor;
}

void ButtonController::DeactivateSelectColor() {
    if (auto* button = ButtonOf()) button->colors.selectedColor = {1, 1, 1, 1};
}

void ButtonController::TweenScale(engine::Vec3 end) {
    engine::Button* button = ButtonOf();
    if (button && !button->IsInteractable()) return;
    engine::Tweens().Kill(Owner());
    engine::Tweens().Scale(Owner(), end, tweenDuration).SetEase(engine::Ease::OutCubic).SetUnscaled();
}

void ButtonController::TweenToTargetScale() { TweenScale(tweenTargetScale); }
void ButtonController::TweenToRestScale() { TweenScale(restScale); }

void ButtonController::PlayClickSound() {
    if (sFXManager) sFXManager->PlaySound_ButtonClick();
}

void ButtonController::ReloadLevel() {
    if (auto* loader = engine::Scenes().Active().FindObjectOfType<SceneLoader>()) loader->RestartScene();
}

void ButtonController::LoadMainMenu() {
    // The pause panel froze the level; the start screen has no controller
    // that would set the time scale back, so its tweens would never run.
    if (auto* level = engine::Scenes().Active().FindObjectOfType<LevelController>()) level->ContinueTime();
    if (auto* loader = engine::Scenes().Active().FindObjectOfType<SceneLoader>()) loader->LoadMainMenu();
}
