#pragma once
// The strip that holds the level selection's pages side by side: it drops
// in when the canvas opens and slides one page at a time with the paging
// buttons, the shoulder buttons or the left and right arrow keys. A slide
// refuses further slides for its duration.
//
// Data keys: "posShiftY", "startTweenDuration", "movePanelTweenDuration"
// (seconds), "numberOfPanels", "panelDistanceX" (canvas units),
// "rightButton", "leftButton" (buttons).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class RectTransform;
}  // namespace engine
class SceneSelectionController;
class SFXManager;

class PanelHolder : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PanelHolder)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(posShiftY, startTweenDuration, movePanelTweenDuration, numberOfPanels, panelDistanceX, rightButton, leftButton)

    int posShiftY = 30;                   // canvas units the strip drops from
    engine::Vec3 endPos;                  // resting position, recorded on show
    float startTweenDuration = 0.5f;      // seconds
    float movePanelTweenDuration = 0.3f;  // seconds; also how long slides are refused
    int numberOfPanels = 4;
    int panelDistanceX = 1837;  // canvas units between pages
    int currentPanel = 1;
    float startPosX = 0;
    engine::Ref<engine::Button> rightButton, leftButton;
    bool isPanelAnimation = false;
    std::vector<engine::Ref<SceneSelectionController>> sceneSelectionPanels;
    engine::Ref<SFXManager> sFXManager;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    void ShowSceneSelection();
    void MovePanelToRight();
    void MovePanelToLeft();
    void ChangeCurrentPanel(int change);
    void SwitchNavigationForSceneButtons();
    void ChangeStateOfLeftButton(bool state);
    void ChangeStateOfRightButton(bool state);
    engine::Routine WaitForRLButtonsActivation(float seconds);

private:
    engine::RectTransform* Rect() const;
    bool endPosRecorded = false;
    void MovePanel(int direction);
};
