/*
 * Slides a strip of level pages sideways, one page per step, and drops it into place when the
 * selection opens. Keys and buttons both end in MovePanel, which starts the slide and lets
 * ChangeCurrentPanel update the page number, the arrow buttons and the pages' navigation.
 * currentPanel counts from 1, and isPanelAnimation blocks a further step until the wait routine
 * clears it.
 */
#include "menus/PanelHolder.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/interface/Button.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/UiTweens.h"
#include "menus/SceneSelectionController.h"

void PanelHolder::Configure(engine::PropReader& r) { ReadFields(r); }

engine::RectTransform* PanelHolder::Rect() const { return Owner().GetComponent<engine::RectTransform>(); }

void PanelHolder::Start() {
    sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
    sceneSelectionPanels.clear();
    // The order found here gives the page numbers: index 0 is panel 1.
    for (SceneSelectionController* page : Owner().GetComponentsInChildren<SceneSelectionController>(true))
        sceneSelectionPanels.emplace_back(page);
    // Recorded before any slide, as OnEnable uses it to bring the strip back to panel 1.
    if (auto* rect = Rect()) startPosX = rect->anchoredPosition.x;
    if (currentPanel == 1) ChangeStateOfLeftButton(false);
    SwitchNavigationForSceneButtons();
}

void PanelHolder::OnEnable() {
    // Before the first Start there is nothing to put back.
    if (!Started() || currentPanel == 1) return;
    currentPanel = 1;
    if (auto* rect = Rect()) {
        engine::Tweens().Kill(*rect);
        engine::TweenAnchorPosX(*rect, startPosX, movePanelTweenDuration).SetEase(engine::Ease::OutElastic).SetUnscaled();
    }
    SwitchNavigationForSceneButtons();
    ChangeStateOfLeftButton(false);
    ChangeStateOfRightButton(true);
}

void PanelHolder::Update() {
    auto& in = engine::Input();
    // Right is tested first, so when both directions are pressed in one frame left is ignored,
    // even on the last panel.
    if (in.GetButtonDown("Right Bumper") || in.GetKeyDown("Right")) {
        if (currentPanel < numberOfPanels && !isPanelAnimation) MovePanelToRight();
    } else if (in.GetButtonDown("Left Bumper") || in.GetKeyDown("Left")) {
        if (currentPanel > 1 && !isPanelAnimation) MovePanelToLeft();
    }
}

void PanelHolder::ShowSceneSelection() {
    auto* rect = Rect();
    if (!rect) return;
    engine::Tweens().Kill(*rect);
    // The strip may be caught mid-drop when the canvas reopens quickly; its
    // resting height is the one recorded first.
    if (endPosRecorded) rect->anchoredPosition.y = endPos.y;
    // With a resting height of 100 and a posShiftY of 500, the strip starts at 600 and drops to
    // 100. Reopened at 350, it is first put back to 100; otherwise 350 would become the new
    // resting height.
    endPos = {rect->anchoredPosition.x, rect->anchoredPosition.y, 0};
    endPosRecorded = true;
    rect->anchoredPosition = {endPos.x, endPos.y + posShiftY};
    engine::TweenAnchorPosY(*rect, endPos.y, startTweenDuration).SetEase(engine::Ease::OutElastic).SetUnscaled();
}

void PanelHolder::MovePanel(int direction) {
    if (isPanelAnimation) return;
    auto* rect = Rect();
    if (!rect) return;
    // Set only once the rectangle is known, so a missing one cannot leave the lock on. The target
    // below is measured from the current x, so a step begun mid-slide would end between two pages.
    isPanelAnimation = true;
    if (sFXManager) sFXManager->PlaySound_Switch();
    // A step to the right moves the strip left: with panelDistanceX 1000, x goes from 0 to -1000,
    // and a step back returns it to 0.
    engine::TweenAnchorPosX(*rect, rect->anchoredPosition.x - direction * panelDistanceX, movePanelTweenDuration)
        .SetEase(engine::Ease::OutElastic, 0.5f)
        .SetUnscaled();
    ChangeCurrentPanel(direction);
}

void PanelHolder::MovePanelToRight() { MovePanel(+1); }
void PanelHolder::MovePanelToLeft() { MovePanel(-1); }

void PanelHolder::ChangeCurrentPanel(int change) {
    currentPanel += change;
    if (currentPanel == 1) {
        ChangeStateOfLeftButton(false);
        ChangeStateOfRightButton(true);
    } else {
        ChangeStateOfLeftButton(true);
        // With three panels, stepping from 2 to 3 disables the right button, and stepping back to
        // 2 enables it again.
        ChangeStateOfRightButton(currentPanel != numberOfPanels);
    }
    SwitchNavigationForSceneButtons();
    StartRoutine(WaitForRLButtonsActivation(movePanelTweenDuration));
}

// Leaves navigation on for the current page alone, so the selection cannot wander to buttons on
// pages out of view.
void PanelHolder::SwitchNavigationForSceneButtons() {
    for (size_t k = 0; k < sceneSelectionPanels.size(); ++k) {
        SceneSelectionController* page = sceneSelectionPanels[k].Get();
        if (!page) continue;
        if (static_cast<int>(k) + 1 == currentPanel) page->SwitchOnNavigation();
        else page->SwitchOffNavigation();
    }
}

void PanelHolder::ChangeStateOfLeftButton(bool state) {
    if (leftButton) leftButton->SetInteractable(state);
}

void PanelHolder::ChangeStateOfRightButton(bool state) {
    if (rightButton) rightButton->SetInteractable(state);
}

// Only lifts the lock on steps; the arrow buttons already got their states in ChangeCurrentPanel.
engine::Routine PanelHolder::WaitForRLButtonsActivation(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    isPanelAnimation = false;
}
