#pragma once
// A one-line text entry. A click, a touch, Submit or text typed while it is
// selected starts editing (with a keyboard, text arrives while it is
// selected; with touch controls only while editing, as on a phone that
// opens the on-screen keyboard); typed text (with the IME's composition
// shown in place, followed by the caret), Backspace, Delete, Home, End,
// Left, Right and Ctrl+V / Shift+Insert (paste) edit at the caret; Enter
// submits and stops editing; Escape, or the pad's back button
// (`endEditButton`), stops editing; Up and Down stop it and move on (the
// interface system). `characterLimit` (0 = none) and `contentType` limit
// what can be entered. The placeholder shows while the text is empty and
// not being edited.
//
// Data keys: those of Selectable, "text", "textComponent" (object with the
// TextLabel showing the text), "placeholder" (object shown while empty),
// "characterLimit", "endEditButton" (a bound button, default "Fire2"; "" for
// none), "contentType" ("Standard", "Alphanumeric",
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
    // The bound button whose press (from a pad) ends the editing like Escape.
    std::string endEditButton = "Fire2";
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
    void OnSelect() override;
    void OnDeselect() override;
    bool OnMove(int dx, int dy) override;
    // Keys and text of this frame while focused.
    void ProcessEditing(float unscaledDelta);

private:
    bool Accepts(uint32_t codePoint, const std::string& sofar, size_t at) const;
    void Changed(const std::string& before);
    void RefreshDisplay();
    // Starts or stops the system's text input as the field needs it now.
    void FollowTextInput(bool selectedNow);
    bool focused = false;
    bool textInputStarted = false;
    int caret = 0;
    std::string composition;
    // Held editing keys repeat after a delay (frames, not SDL repeats, so replays match).
    std::string repeatKey;
    float repeatTime = 0;
};

}  // namespace engine
