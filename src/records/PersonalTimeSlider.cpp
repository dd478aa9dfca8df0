/*
 * Races the running level time against the best time stored for the level and slides the display
 * away once that best is reached. Start looks up the controller, the slider and the title's token,
 * then either sets the slider's maximum or switches the object off. Update does its work only
 * while isActive holds, and UpdateSlider clears that flag when it starts the slide.
 */
#include "records/PersonalTimeSlider.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/interface/LocalizationToken.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/Slider.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/UiTweens.h"
#include "levels/LevelController.h"
#include "records/PlayerPrefsController.h"
#include "records/ScreenTime.h"

void PersonalTimeSlider::Configure(engine::PropReader& r) { ReadFields(r); }

namespace {
// The first active object of that name, anywhere in the scene, depth first.
engine::SceneObject* FindActiveNamed(const engine::SceneObject& obj, const std::string& name) {
    // An inactive object ends the search of its whole subtree, since nothing below it can be
    // active in the hierarchy.
    if (!obj.ActiveInHierarchy()) return nullptr;
    if (obj.name == name) return const_cast<engine::SceneObject*>(&obj);
    for (auto& child : obj.Children())
        if (auto* found = FindActiveNamed(*child, name)) return found;
    return nullptr;
}
engine::SceneObject* FindActiveNamed(const engine::Scene& scene, const std::string& name) {
    for (auto& root : scene.Roots())
        if (auto* found = FindActiveNamed(*root, name)) return found;
    return nullptr;
}
}  // namespace

// The title's token is filled in Start; a freshly loaded level is drawn
// once before that.
void PersonalTimeSlider::Awake() {
    if (timeText) timeText->SetEnabled(false);
}

// In Start, not Awake: the level ID is the controller's, read in its Awake.
void PersonalTimeSlider::Start() {
    if (timeText) timeText->SetEnabled(true);
    engine::Log::Info("PersonalTimeSlider Script starting");
    engine::Scene& scene = engine::Scenes().Active();
    levelController = scene.FindObjectOfType<LevelController>();
    if (engine::SceneObject* holder = FindActiveNamed(scene, token))
        bestTimeToken = holder->GetComponent<engine::LocalizationToken>();
    slider = Owner().GetComponent<engine::Slider>();
    if (movePos) movePosX = movePos->anchoredPosition.x;
    // The 0 given for a missing controller never reaches the store: the condition below tests the
    // controller first.
    const int levelID = levelController ? levelController->GetSceneID() : 0;
    if (levelController && PlayerPrefsController::CheckPersonalBestTime(levelID)) {
        personalBestTime = PlayerPrefsController::GetPersonalBest(levelID);
        if (slider) slider->SetMaxValue(personalBestTime);
        if (bestTimeToken) bestTimeToken->SetValue(ScreenTime(personalBestTime));
        return;
    }
    engine::Log::Warning("Personal Time OFF");
    isActive = false;
    Owner().SetActive(false);
}

void PersonalTimeSlider::Update() {
    if (isActive) UpdateSlider();
}

void PersonalTimeSlider::UpdateSlider() {
    if (!slider || !levelController) return;
    // Read afresh each frame, while the slider's maximum stays the value Start read.
    const float stored = PlayerPrefsController::GetPersonalBest(levelController->GetSceneID());
    slider->SetValue(levelController->GetLevelTime());
    // Equality counts as reached: with 42.5 stored, the first frame showing 42.5 or more starts
    // the slide.
    if (stored <= slider->Value()) {
        auto* rect = Owner().GetComponent<engine::RectTransform>();
        if (rect) engine::TweenAnchorPosX(*rect, movePosX, tweenDuration).SetEase(engine::Ease::OutCubic);
        // Stops Update's calls, so the tween is started once and not again on each later frame.
        isActive = false;
    }
}
