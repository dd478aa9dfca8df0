#pragma once
// The record panel's answer: "yes" uploads the run as the level's new
// global best and ends the level, "no" ends it without upload. The panel's
// buttons also close it (PanelController::HideRecordPanel), which restores
// the time scale the teardown waits on.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}
class LevelController;

class RecordPanel : public engine::Behaviour {
public:
    ENGINE_COMPONENT(RecordPanel)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(standardButton)

    engine::Ref<LevelController> levelController;
    engine::Ref<engine::Button> standardButton;  // scene data: selected when the panel opens

    void Awake() override;
    void OnEnable() override;

    void Yes();
    void No();
    engine::Routine SelectButton();
};
