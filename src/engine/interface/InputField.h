#pragma once
// A one-line text entry. A click, a touch or Submit while it is selected
// starts editing; typed text (with the IME's composition shown in place,
// followed by the caret), Backspace, Delete, Home, End, Left, Right and
// Ctrl+V / Shift+Insert (paste) edit at the caret; Enter submits and stops
// editing; Escape stops editing. `characterLimit` (0 = none) and
// `contentType` limit what can be entered. The placeholder shows while the
// text is empty and not being edited.
//
// Data keys: those of Selectable, "text", "textComponent" (object with the
// TextLabel showing the text), "placeholder" (object shown while empty),
// "characterLimit", "contentType" ("Standard", "Alphanumeric",
// "IntegerNumber", "DecimalNumber", "Name", "EmailAddress"), "onValueChanged", "onEndEdit", "onSubmit" (event
// bindings; the value is the text).
#include <string>

#include "engine/interface/Selectable.h"

namespace engine {

class TextLabel;

class InputField : public Selectable {
public:
    ENGINE_COMPONENT(InputField)
    void Configure(PropReader& r) override;
    void Awake() override;
    void OnDisable() override;

    enum class ContentType { Standard, Alphanumeric, IntegerNumber, DecimalNumber, Name, EmailAddress };

    std::string text;
    Ref<SceneObject> textComponent;
    Ref<SceneObject> placeholder;
    int characterLimit = 0;  // characters (code points); 0 = no limit
    ContentType contentType = ContentType::Standard;
    UiEvent onValueChanged, onEndEdit, onSubmit;

    const std::string& Text() const { return text; }
    // Replaces the text (limited like typed text); runs onValueChanged when it changes.
    void SetText(const std::string& value);
    bool IsFocused() const { return focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // Caret position in characters from the start.
    int CaretPosition() const { return caret; }
    void SetCaretPosition(int position);
    // The IME's text being composed (not yet part of `text`).
    const std::string& Composition() const { return composition; }

    // --- editing, driven by the interface system while focused ---
    void Insert(const std::string& typed);
    void Backspace();
    void DeleteForward();
    void SetComposition(const std::string& value);
    void Submit();

    void OnPointerUp(Vec2 canvasPoint, bool inside) override;
    void OnSubmit() override;
    void OnDeselect() override;
    bool OnMove(int dx, int dy) override;
    // Keys and text of this frame while focused.
    void ProcessEditing(float unscaledDelta);

private:
    bool Accepts(uint32_t codePoint, const std::string& sofar, size_t at) const;
    void Changed(const std::string& before);
    void RefreshDisplay();
    bool focused = false;
    int caret = 0;
    std::string composition;
    // Held editing keys repeat after a delay (frames, not SDL repeats, so replays match).
    std::string repeatKey;
    float repeatTime = 0;
};

}  // namespace engine
