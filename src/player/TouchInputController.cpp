/*
 * Turns touch buttons and the Space key into calls on the hero, his shift charge, the pause panel
 * and the scene loader, and shows or hides the controls. Awake looks up the scene objects and
 * parks the shift button; Update then settles visibility before it reads Space. The button
 * handlers tolerate a target that is not there and simply do nothing.
 */
#include "player/TouchInputController.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/interface/ModalPanel.h"
#include "engine/interface/OnScreenJoystick.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/UiTweens.h"
#include "levels/SceneLoader.h"
#include "platform/GamepadDetection.h"
#include "player/Player.h"
#include "player/PlayerSpecials.h"
#include "records/PanelController.h"

void TouchInputController::Configure(engine::PropReader& r) { ReadFields(r); }

void TouchInputController::Awake() {
    engine::Log::Info("TouchInput Script starting");
    engine::Scene& scene = engine::Scenes().Active();
    player = scene.FindObjectOfType<Player>();
    playerSpecials = scene.FindObjectOfType<PlayerSpecials>();
    gamepadDetection = scene.FindObjectOfType<GamepadDetection>();
    if (shiftButton) {
        engine::Vec2 at = shiftButton->anchoredPosition;
        // The shown position is kept before the button is moved, because both slides compute their
        // end from it. With x = 40 in the scene data the button waits at 240.
        shiftButtonPosStart = {at.x, at.y, 0};
        shiftButton->anchoredPosition = {at.x + SHIFT_BUTTON_HIDDEN_OFFSET, at.y};
    }
}

void TouchInputController::Update() {
    if (controls) {
        // A panel that holds the player (pause, record offer) is answered on
        // its own buttons; the controls would be drawn over it.
        const bool panelOpen = engine::Scenes().Active().FindObjectOfType<engine::ModalPanel>() != nullptr;
        const bool shown = !(gamepadDetection && gamepadDetection->gamepadEnabled) && !panelOpen;
        // Acts on a change only, so the punch is released once per hiding and not in every frame
        // the controls stay hidden.
        if (controls->ActiveSelf() != shown) {
            // A finger on the punch button lifts with the controls: its release never comes.
            if (!shown && player && player->touchPunchHeld) PunchBottonUp();
            controls->SetActive(shown);
        }
    }
    if (engine::Input().GetKeyDown("Space")) {
        PunchButtonDown();
        return;
    }
    if (engine::Input().GetKeyUp("Space")) PunchBottonUp();
}

// A layer without a controls object counts as shown. Unlike Update, which compares the object's
// own flag, this also reports hidden when a parent is switched off.
bool TouchInputController::ControlsShown() const { return !controls || controls->ActiveInHierarchy(); }

engine::OnScreenJoystick* TouchInputController::Joystick() const {
    return Owner().GetComponentInChildren<engine::OnScreenJoystick>(true);
}

void TouchInputController::CheckPlayerScript() {
    // Searches only while the reference is empty, so a hero that Awake did not find is picked up
    // at the first punch press or release after he appears.
    if (!player) player = engine::Scenes().Active().FindObjectOfType<Player>();
}

void TouchInputController::CheckPlayerSpecialsScript() {
    if (!playerSpecials) playerSpecials = engine::Scenes().Active().FindObjectOfType<PlayerSpecials>();
}

void TouchInputController::PunchButtonDown() {
    CheckPlayerScript();
    if (player) player->SetTouchPunchActive();
}

void TouchInputController::PunchBottonUp() {
    CheckPlayerScript();
    if (player) player->SetTouchPunchInactive();
}

void TouchInputController::ShiftButtonClick() {
    CheckPlayerSpecialsScript();
    if (playerSpecials) playerSpecials->ShiftBlocks();
}

void TouchInputController::PauseButtonClick() {
    if (auto* panels = engine::Scenes().Active().FindObjectOfType<PanelController>()) panels->TogglePausePanel();
}

void TouchInputController::RestartLevel() {
    if (auto* loader = engine::Scenes().Active().FindObjectOfType<SceneLoader>()) loader->RestartScene();
}

void TouchInputController::ShowShiftButton() {
    if (!shiftButton) return;
    // The end point is absolute, taken from the stored position, so repeated calls do not add up:
    // a button parked at 240 returns to 40, and one already at 40 stays there.
    engine::TweenAnchorPosX(*shiftButton, shiftButtonPosStart.x, SHIFT_BUTTON_TWEEN_TIME).SetEase(engine::Ease::OutBounce);
}

void TouchInputController::HideShiftButton() {
    if (!shiftButton) return;
    engine::TweenAnchorPosX(*shiftButton, shiftButtonPosStart.x + SHIFT_BUTTON_HIDDEN_OFFSET, SHIFT_BUTTON_TWEEN_TIME)
        .SetEase(engine::Ease::InBounce);
}
