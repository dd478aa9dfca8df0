#pragma once
// The controls screen: its back button is selected one frame after it
// opens; "Fire2" goes back to the start screen.
//
// Data keys: "buttonBack" (button).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class ControlsCanvas : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ControlsCanvas)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(buttonBack)

    engine::Ref<engine::Button> buttonBack;

    void OnEnable() override;
    void Update() override;
    engine::Routine SelectButton(engine::Ref<engine::Button> button);
};
