#pragma once
// The options screen's values: the player's name and the music, sound,
// highlighting and ghost switches between the preference store and the controls, and
// the five interface languages. Music is stored the moment it is switched
// (the music players read it every frame); the rest only on OK.
//
// Data keys: "inputFieldName" (input field), "toggleMusic", "toggleSFX",
// "toggleHighlight", "toggleGhosts" (toggles), "buttonOK" (button).
#include <string>
#include <string_view>

#include "common/NameText.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class InputField;
class Toggle;
}  // namespace engine

class OptionsController : public engine::Behaviour {
public:
    ENGINE_COMPONENT(OptionsController)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(inputFieldName, toggleMusic, toggleSFX, toggleHighlight, toggleGhosts, buttonOK)

    std::string playerName;
    engine::Ref<engine::InputField> inputFieldName;
    engine::Ref<engine::Toggle> toggleMusic, toggleSFX, toggleHighlight, toggleGhosts;
    engine::Ref<engine::Button> buttonOK;

    void Update() override;

    void UpdateOptionsController();
    void InputFieldChange();
    void SafeOptions();
    void SetLanguageEN();
    void SetLanguageDE();
    void SetLanguageFR();
    void SetLanguageUA();
    void SetLanguageRU();

    // The OK rule of the name field: a name the server takes (the shared
    // holder-name rule), not the empty text.
    static bool IsOkAvailable(std::string_view name) { return !name.empty() && common::NameFault(name) == nullptr; }

private:
    static void SetLanguage(std::string_view name);
};
