#pragma once
// Keys on the screen for players without a keyboard: a pad (navigation and
// A) or a finger (taps) writes into an input field with them. The keys are
// built when the keyboard starts, one copy of `keyTemplate` per character of
// `layout` (rows separated by "|"), then a last row of Shift (letter case),
// Space, Delete and OK. A character key appends to the field's text (the
// field's characterLimit and content type apply, as for typed text), Delete
// takes the last character away, OK runs `onOK`. A physical keyboard types
// into the field directly and need not use them.
//
// Key objects are children of this object named "Key " + the character
// ("Key A", "Key 7"), "Key Shift", "Key Space", "Key Delete" and "Key OK".
//
// Data keys: "layout" (text), "keyTemplate" (template name), "keySize"
// ([w, h] canvas units), "keySpacing" (canvas units), "inputField" (object
// with the field), "onOK" (event binding).
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/interface/UiEvent.h"

namespace engine {
class Button;
class InputField;
class SceneObject;
}  // namespace engine

class OnScreenKeyboard : public engine::Behaviour {
public:
    ENGINE_COMPONENT(OnScreenKeyboard)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(layout, keyTemplate, keySize, keySpacing, inputField)

    std::string layout = "ABCDEFGHIJ|KLMNOPQRST|UVWXYZ-.'|1234567890";
    std::string keyTemplate = "keyboard_key";
    engine::Vec2 keySize{84, 72};  // canvas units of one character key
    float keySpacing = 10;         // canvas units between keys and rows
    engine::Ref<engine::InputField> inputField;
    engine::UiEvent onOK;

    void Awake() override;

    // What the keys do (also callable from scene data).
    void Type(const std::string& character);
    void Delete();
    void ToggleShift();
    void PressOK();
    // OK follows the panel's own OK (no name, no OK).
    void SetOKInteractable(bool value);

    bool Lowercase() const { return lowercase; }
    // The first key, selected when a pad or touch player opens the panel.
    engine::Button* FirstKey() const;
    engine::Button* Key(const std::string& name) const;

    // The layout's rows of characters (UTF-8), empty rows left out.
    static std::vector<std::vector<std::string>> Rows(const std::string& layout);

private:
    engine::Button* AddKey(const std::string& name, const std::string& text, const std::string& message, engine::Vec2 at,
                           float width);
    void ShowCase();
    struct CharacterKey {
        engine::Ref<engine::Button> button;
        std::string character;  // as in the layout
    };
    std::vector<CharacterKey> characterKeys;
    std::vector<engine::Ref<engine::Button>> keys;
    bool lowercase = false;
};
