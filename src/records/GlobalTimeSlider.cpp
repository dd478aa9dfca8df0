/*
 * Races the running level time against the server's best time and shows who holds it. Awake caches
 * the scene's objects and positions and blanks the display; it then waits for
 * UpdateGlobalSliderValues, which copies name and time from the level controller and sets
 * isActive. From then on Update feeds the slider each frame until the best is reached. Deactivate
 * ends this for good through switchedOff.
 */
#include "records/GlobalTimeSlider.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/Slider.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/UiTweens.h"
#include "hud/LabelToken.h"
#include "levels/LevelController.h"
#include "records/ScreenTime.h"

void GlobalTimeSlider::Configure(engine::PropReader& r) { ReadFields(r); }

void GlobalTimeSlider::Awake() {
    levelController = engine::Scenes().Active().FindObjectOfType<LevelController>();
    slider = Owner().GetComponent<engine::Slider>();
    if (auto* rect = Owner().GetComponent<engine::RectTransform>())
        startPos = {rect->anchoredPosition.x, rect->anchoredPosition.y, 0};
    if (movePos) movePosX = movePos->anchoredPosition.x;
    if (timeText) {
        holderMessage = timeText->message;
        timeText->SetMessage("");
        timeText->SetText("");
    }
    // Nothing to race until the server's best arrives, and it never does
    // in a story level or offline: an empty title and bar would stand there.
    // Drawn nothing, but left active: the level controller finds it by type.
    Show(false);
}

// Switches the graphics rather than the object, and records the state so that
// UpdateGlobalSliderValues can tell a first appearance from a refresh.
void GlobalTimeSlider::Show(bool shown) {
    for (auto* graphic : Owner().GetComponentsInChildren<engine::Graphic>(true)) graphic->SetEnabled(shown);
    this->shown = shown;
}

void GlobalTimeSlider::Update() {
    if (isActive) UpdateSlider();
}

void GlobalTimeSlider::UpdateSlider() {
    if (!slider || !levelController) return;
    slider->SetValue(levelController->GetLevelTime());
    // With a best of 12.35, the first frame at or past 12.35 starts the slide out. Clearing
    // isActive then stops Update from starting a new tween every frame.
    if (slider->Value() >= globalTime && hasValues) {
        SlideOut();
        isActive = false;
    }
}

std::string GlobalTimeSlider::HolderText(const std::string& name, float time) { return name + ": " + ScreenTime(time) + "s"; }

void GlobalTimeSlider::UpdateGlobalSliderValues() {
    // After Deactivate a late call must not bring the display back to life.
    if (!levelController || switchedOff) return;
    hasValues = true;
    globalName = levelController->GetGlobalName();
    globalTime = levelController->GetGlobalTime();
    if (slider) slider->SetMaxValue(globalTime);
    engine::Log::Info("Global Best Time: " + globalName + ";" + engine::FormatFloat(globalTime));
    if (timeText) {
        // A translated holder line takes the name and time as tokens.
        auto* holder = LabelToken(timeText->Owner(), "HOLDER");
        auto* time = LabelToken(timeText->Owner(), "TIME");
        // Both tokens and a held-back message are needed for the translated line; otherwise the
        // plain HolderText is shown.
        if (!holderMessage.empty() && holder && time) {
            holder->SetValue(globalName);
            time->SetValue(ScreenTime(globalTime));
            timeText->SetMessage(holderMessage);
        } else {
            timeText->SetText(HolderText(globalName, globalTime));
        }
    }
    isActive = true;
    // Only the first values slide the display in; later calls refresh the numbers where it stands.
    if (!shown) {
        Show(true);
        EnterScene();
    }
}

void GlobalTimeSlider::Deactivate() {
    isActive = false;
    switchedOff = true;
    Owner().SetActive(false);
}

void GlobalTimeSlider::EnterScene() {
    auto* rect = Owner().GetComponent<engine::RectTransform>();
    if (!rect) return;
    // Jumps to the outer x first, since the tween runs from the current position back to
    // startPos.x.
    rect->anchoredPosition = {movePosX, startPos.y};
    engine::TweenAnchorPosX(*rect, startPos.x, tweenDuration).SetEase(engine::Ease::OutCubic);
}

void GlobalTimeSlider::SlideOut() {
    auto* rect = Owner().GetComponent<engine::RectTransform>();
    if (!rect) return;
    engine::TweenAnchorPosX(*rect, movePosX, tweenDuration).SetEase(engine::Ease::OutCubic);
}
