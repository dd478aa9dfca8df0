/*
 * Helpers the menu screens share, which keep no state. The scene objects they need are looked up
 * at each call, and a missing one counts as no gamepad or no way back.
 */
#include "menus/MenuSelection.h"

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/Selectable.h"
#include "engine/interface/UiSystem.h"
#include "menus/ButtonController.h"
#include "menus/StartScreenController.h"
#include "platform/GamepadDetection.h"

namespace menus {

bool GamepadInUse() {
    auto* pad = engine::Scenes().Active().FindObjectOfType<GamepadDetection>();
    return pad && pad->gamepadEnabled;
}

void ActivateSelectColors(engine::SceneObject& root) {
    if (!GamepadInUse()) return;
    for (ButtonController* button : root.GetComponentsInChildren<ButtonController>()) button->ActivateSelectColor();
}

void BackToStartOnFire2() {
    if (!engine::Input().GetButtonDown("Fire2")) return;
    if (auto* start = engine::Scenes().Active().FindObjectOfType<StartScreenController>()) start->ShowStartCanvas();
}

engine::Routine SelectNextFrame(engine::Ref<engine::Selectable> target) {
    co_await engine::NextFrame{};
    engine::Ui().ClearSelection();
    // The target can disappear during the wait, so it is tested only now; if it is gone, the
    // selection stays cleared.
    if (target) engine::Ui().SetSelected(target.Get());
}

}  // namespace menus
