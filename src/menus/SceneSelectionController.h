#pragma once
// One page of ten level buttons: numbers, locks and best times, and
// keyboard / gamepad navigation kept on the visible page.
//
// Data keys: "startIndex" (offset of the page's first button: its level is
// startIndex + indexOfFirstLevel), "indexOfFirstLevel".
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class SceneSelectionController : public engine::Behaviour {
public:
    ENGINE_COMPONENT(SceneSelectionController)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(startIndex, indexOfFirstLevel)

    std::vector<engine::Ref<engine::Button>> selectionButtons;  // collected on update, hierarchy order
    int startIndex = 0;
    int indexOfFirstLevel = 1;

    void UpdateSceneSelection();
    void SwitchOnNavigation();
    void SwitchOffNavigation();
    engine::Routine SelectButton();

    // Button i of a page is locked when i + startIndex passes "MaxLevel"
    // or its level is not built.
    static bool IsLocked(int i, int startIndex, int indexOfFirstLevel, int maxLevel);
};
