/*
 * Runs the intro on two independent timers and lets the player leave it early. Awake finds the
 * hero and the scene loader and starts both timers; Start then prepares the touch stick, if there
 * is one. Each object looked up may be absent, and the step that needs it is then skipped.
 */
#include "story/IntroManager.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/OnScreenJoystick.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/UiTweens.h"
#include "levels/SceneLoader.h"
#include "player/TouchInputController.h"
#include "story/PlayerIntroMovement.h"

void IntroManager::Configure(engine::PropReader& r) { ReadFields(r); }

void IntroManager::Awake() {
    introTuffin = engine::Scenes().Active().FindObjectOfType<PlayerIntroMovement>();
    sceneLoader = engine::Scenes().Active().FindObjectOfType<SceneLoader>();
    // Both waits count from the scene start.
    StartRoutine(AvoidMoving());
    StartRoutine(StartScene());
}

// After every object woke: the touch layer is added while the scene wakes.
void IntroManager::Start() {
    auto* touch = engine::Scenes().Active().FindObjectOfType<TouchInputController>();
    if (!touch) return;
    joystick = touch->Joystick();
    auto* rect = joystick ? joystick->Owner().GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    // Set only once the stick's rectangle is found, so StartScene never slides a stick whose place
    // was not recorded.
    touchInput = true;
    // The place must be saved before the shift: with the default offset, a stick at y 100 waits at
    // -500 and later slides back to 100.
    targetPos = {rect->anchoredPosition.x, rect->anchoredPosition.y, 0};
    rect->anchoredPosition = rect->anchoredPosition + joystickStartOffset;
}

void IntroManager::ShowJoystick() {
    auto* rect = joystick ? joystick->Owner().GetComponent<engine::RectTransform>() : nullptr;
    if (rect) engine::TweenAnchorPos(*rect, {targetPos.x, targetPos.y}, JOYSTICK_SLIDE_SECONDS).SetEase(engine::Ease::OutBounce);
}

void IntroManager::Skip() {
    if (sceneLoader) sceneLoader->LoadFirstLevel();
}

void IntroManager::Update() {
    if (engine::Input().GetButtonDown("Fire2") || engine::Input().GetButton("Cancel")) Skip();
}

engine::Routine IntroManager::AvoidMoving() {
    co_await engine::WaitForSeconds{HOLD_AT};
    if (introTuffin) introTuffin->StopMoving();
}

engine::Routine IntroManager::StartScene() {
    // Counted from the scene start, not from the hold, so the hero stands still for 5 - 1 = 4 s.
    co_await engine::WaitForSeconds{RELEASE_AT};
    if (introTuffin) introTuffin->ContinueMoving();
    if (touchInput) ShowJoystick();
}
