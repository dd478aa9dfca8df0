#pragma once
// The options canvas: gamepad select colours of its controls, OK selected
// one frame after it opens, and "Fire2" back to the start screen without
// storing anything (music is stored as it is switched).
//
// Data keys: "inputFieldName", "toggleMusic", "toggleSFX",
// "toggleHighlight", "toggleGhosts", "buttonOK", "buttonEN", "buttonDE", "buttonFR",
// "buttonUA", "buttonRU", "selectColor".
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class InputField;
class Selectable;
class Toggle;
}  // namespace engine

class OptionsCanvas : public engine::Behaviour {
public:
    ENGINE_COMPONENT(OptionsCanvas)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(inputFieldName, toggleMusic, toggleSFX, toggleHighlight, toggleGhosts, buttonOK, buttonEN, buttonDE, buttonFR,
                  buttonUA, buttonRU, selectColor)

    engine::Ref<engine::InputField> inputFieldName;
    engine::Ref<engine::Toggle> toggleMusic, toggleSFX, toggleHighlight, toggleGhosts;
    engine::Ref<engine::Button> buttonOK, buttonEN, buttonDE, buttonFR, buttonUA, buttonRU;
    engine::Color selectColor{0, 1, 0.88f, 1};

    void OnEnable() override;
    void Update() override;

    void ChangeSelectColorToggle(engine::Toggle& toggle);
    void ChangeSelectColorInput(engine::InputField& input);
    engine::Routine SelectButton(engine::Ref<engine::Selectable> button);
};
