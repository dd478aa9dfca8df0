/*
 * Turns a page's child buttons into level buttons and switches their navigation on or off as a
 * group. A button's position in the collected list decides its level, so the hierarchy order is
 * the level order. UpdateSceneSelection rebuilds that list on each call and reads the stored
 * maximum level once for the whole page.
 */
#include "menus/SceneSelectionController.h"

#include <string>

#include "engine/core/Data.h"
#include "engine/interface/Button.h"
#include "engine/interface/TextLabel.h"
#include "menus/BuiltLevels.h"
#include "menus/MenuSelection.h"
#include "menus/SceneButton.h"
#include "records/PlayerPrefsController.h"

void SceneSelectionController::Configure(engine::PropReader& r) { ReadFields(r); }

bool SceneSelectionController::IsLocked(int i, int startIndex, int indexOfFirstLevel, int maxLevel) {
    // With startIndex 10, indexOfFirstLevel 1 and maxLevel 12, button 2 gives 12 and is open as
    // level 13 if built, while button 3 gives 13 and is locked. The level after the stored maximum
    // is therefore playable.
    return i + startIndex > maxLevel || !menus::LevelIsBuilt(i + startIndex + indexOfFirstLevel);
}

void SceneSelectionController::UpdateSceneSelection() {
    selectionButtons.clear();
    for (engine::Button* b : Owner().GetComponentsInChildren<engine::Button>(true)) selectionButtons.emplace_back(b);
    const int maxLevel = PlayerPrefsController::GetMaxLevel();
    for (size_t i = 0; i < selectionButtons.size(); ++i) {
        engine::Button* button = selectionButtons[i].Get();
        // A skipped button still uses up its index, so the levels of those after it do not shift.
        if (!button) continue;
        const int level = static_cast<int>(i) + startIndex + indexOfFirstLevel;
        if (auto* label = button->Owner().GetComponentInChildren<engine::TextLabel>(true)) label->SetText(std::to_string(level));
        auto* sceneButton = button->Owner().GetComponent<SceneButton>();
        if (!sceneButton) continue;
        // Must come before LoadBestTimes, which looks the record up by assignedLevel.
        sceneButton->assignedLevel = level;
        sceneButton->LoadBestTimes();
        if (IsLocked(static_cast<int>(i), startIndex, indexOfFirstLevel, maxLevel)) sceneButton->MakeInactive();
        else sceneButton->MakeActive();
    }
}

void SceneSelectionController::SwitchOnNavigation() {
    for (SceneButton* b : Owner().GetComponentsInChildren<SceneButton>(true))
        if (b->sceneButton) b->sceneButton->navigation = engine::Selectable::Navigation::Automatic;
    // Navigation is enabled before the page's first button is selected.
    StartRoutine(SelectButton());
}

void SceneSelectionController::SwitchOffNavigation() {
    for (SceneButton* b : Owner().GetComponentsInChildren<SceneButton>(true))
        if (b->sceneButton) b->sceneButton->navigation = engine::Selectable::Navigation::None;
}

engine::Routine SceneSelectionController::SelectButton() {
    // The button is looked up when this is called; only the selection itself waits for the next
    // frame. A page without buttons passes on a null reference.
    std::vector<engine::Button*> buttons = Owner().GetComponentsInChildren<engine::Button>();
    engine::Ref<engine::Selectable> first = buttons.empty() ? nullptr : buttons.front();
    return menus::SelectNextFrame(first);
}
