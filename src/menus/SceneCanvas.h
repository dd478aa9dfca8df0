#pragma once
// The level-selection canvas: refreshes its five pages each time it opens
// and goes back to the start screen with "Fire2". Each opening selects the
// first level of page 1 a frame later.
//
// Data keys: "panel_1_10", "panel_11_20", "panel_21_30", "panel_31_40",
// "panel_41_50" (objects, each with the SceneSelectionController of a page).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class SceneCanvas : public engine::Behaviour {
public:
    ENGINE_COMPONENT(SceneCanvas)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(panel_1_10, panel_11_20, panel_21_30, panel_31_40, panel_41_50)

    engine::Ref<engine::SceneObject> panel_1_10, panel_11_20, panel_21_30, panel_31_40, panel_41_50;

    void OnEnable() override;
    void Update() override;
};
