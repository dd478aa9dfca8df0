#pragma once
// What every menu screen does when it opens: with a gamepad in use its
// buttons show their select colour, and one frame later its default control
// becomes the selected one (cleared first, so the interface treats it as
// newly selected and its selected colour shows).
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
class Selectable;
}  // namespace engine

namespace menus {

// The scene's GamepadDetection says a gamepad is in use.
bool GamepadInUse();
// ActivateSelectColor on every ButtonController among `root`'s descendants
// (itself included), when a gamepad is in use.
void ActivateSelectColors(engine::SceneObject& root);
// "Fire2" pressed this frame (Backspace, pad B): back to the start screen.
// The sub-screens call it every frame.
void BackToStartOnFire2();
// Waits one frame, clears the selection, then selects `target` (if still there).
engine::Routine SelectNextFrame(engine::Ref<engine::Selectable> target);

}  // namespace menus
