#pragma once
// The start screen's name panel: a new game without a stored name asks for
// one first. OK (or "Submit") stores the name exactly as typed and starts
// the game again. Refused: the field's own placeholder words "Enter Name"
// and whatever the server would refuse (common::NameFault: empty, blank or
// invisible-only, bidirectional controls, control characters, past 32 code
// points), so the panel never stores a name no record can carry. The
// field's "characterLimit" in the scene keeps typing within the length.
//
// Every device can answer the panel: a keyboard player types into the field
// at once; a pad or touch player starts on the on-screen keyboard's first
// key (a pad cannot type into a focused field). Back ("Fire2": Backspace,
// pad B; "Cancel": Escape) closes the panel unless it only ended the
// field's editing. The panel object carries a ModalPanel, so the selection
// stays inside it while it is open.
//
// Data keys: "tweenScaleShift", "tweenDuration" (seconds, real time),
// "inputNamePanel" (object), "buttonOK" (button), "inputField" (input field),
// "keyboard" (the panel's OnScreenKeyboard; optional).
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Image;
class InputField;
class SceneObject;
}  // namespace engine
class OnScreenKeyboard;

class PanelEnterName : public engine::Behaviour {
public:
    ENGINE_COMPONENT(PanelEnterName)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(tweenScaleShift, tweenDuration, inputNamePanel, buttonOK, inputField, keyboard)

    static constexpr const char* PLACEHOLDER_NAME = "Enter Name";

    engine::Ref<engine::Image> panelBackground;  // the image on this object
    float tweenScaleShift = 0.2f;                // the panel opens this much smaller
    float tweenDuration = 0.3f;                  // seconds of real time
    engine::Ref<engine::SceneObject> inputNamePanel;
    engine::Ref<engine::Button> buttonOK;
    engine::Ref<engine::InputField> inputField;
    engine::Ref<OnScreenKeyboard> keyboard;

    void Awake() override;
    void Update() override;

    void ShowInputNamePanel();
    void ClickedOK();
    // Hides the panel again without storing anything (its back button, "Fire2").
    void HideInputNamePanel();

    // The OK rule: a name the server takes, and not the placeholder words.
    static bool IsAcceptedName(std::string_view name);

private:
    // The field was being edited when this frame began: a Back that ends
    // the editing does not close the panel as well.
    bool editedBefore = false;
};
