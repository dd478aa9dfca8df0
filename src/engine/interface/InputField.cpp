#include "engine/interface/InputField.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Text.h"
#include "engine/input/Input.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/UiSystem.h"

namespace engine {

namespace {
// Seconds a held editing key waits before repeating, and between repeats (real time).
constexpr float REPEAT_DELAY = 0.45f;
constexpr float REPEAT_INTERVAL = 0.05f;

// Decodes one UTF-8 code point at `i`, advancing it; malformed bytes read as U+FFFD.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length; 0 marks a stray continuation or invalid byte. `i` must be
    // inside the string. Example: E2 82 AC has length 3 and builds 0x2, 0x82, then 0x20AC.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char n = static_cast<unsigned char>(s[i + k]);
        if ((n & 0xC0) != 0x80) {
            // Skips one byte only, so a valid character right after a broken sequence is still
            // read.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += len;
    return cp;
}

// Byte offset of the character `index` (clamped to the end).
size_t ByteOffset(const std::string& s, int index) {
    size_t i = 0;
    // Counts whole characters: in "éa" index 1 is byte 2. A negative index gives 0.
    for (int n = 0; n < index && i < s.size(); ++n) NextCodePoint(s, i);
    return i;
}

// A steady caret: a blinking one would rasterise the text again on every blink.
const char* const CARET = "|";
}  // namespace

void InputField::Configure(PropReader& r) {
    Selectable::Configure(r);
    r.Read("text", text);
    r.Read("textComponent", textComponent);
    r.Read("placeholder", placeholder);
    r.Read("characterLimit", characterLimit);
    r.Read("endEditButton", endEditButton);
    r.ReadEnum("contentType", contentType,
               {{"Standard", ContentType::Standard},
                {"Alphanumeric", ContentType::Alphanumeric},
                {"IntegerNumber", ContentType::IntegerNumber},
                {"DecimalNumber", ContentType::DecimalNumber},
                {"Name", ContentType::Name},
                {"EmailAddress", ContentType::EmailAddress}});
    onValueChanged.Configure(r, "onValueChanged");
    onEndEdit.Configure(r, "onEndEdit");
    onSubmit.Configure(r, "onSubmit");
    if (characterLimit < 0) {
        r.Fail("characterLimit", "must be 0 (no limit) or more");
        characterLimit = 0;
    }
}

void InputField::Awake() {
    Selectable::Awake();
    caret = static_cast<int>(Utf8Length(text));
    RefreshDisplay();
}

void InputField::OnDisable() {
    if (focused) DeactivateInputField();
    FollowTextInput(false);
    Selectable::OnDisable();
}

void InputField::FollowTextInput(bool selectedNow) {
    const Runtime* runtime = Runtime::Current();
    if (!runtime || !runtime->input) return;
    // While selected with a keyboard at hand, text arrives so the first
    // letter can start the editing; with touch controls only editing asks
    // for it, since on a phone it shows the on-screen keyboard.
    const bool wanted = focused || (selectedNow && !runtime->app.touchControls && IsActiveAndEnabled());
    if (wanted == textInputStarted) return;
    textInputStarted = wanted;
    if (!wanted) {
        Input().StopTextInput();
        return;
    }
    // SDL_StartTextInput: the IME window goes at this rectangle, and on
    // Android and iOS the system's on-screen keyboard opens, keeping it in
    // view.
    UiRect r = CanvasRectOf(Owner());
    Vec2 topLeft = Canvas::CanvasToWindow({r.x, r.y + r.h}), bottomRight = Canvas::CanvasToWindow({r.x + r.w, r.y});
    Input().StartTextInput(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
}

// `sofar` is the text already in the field and `at` the byte offset where the character would go,
// so a minus is taken only at the front and only once.
bool InputField::Accepts(uint32_t cp, const std::string& sofar, size_t at) const {
    if (cp < 0x20 || cp == 0x7F) return false;  // control characters never enter a one-line field
    bool ascii = cp < 0x80;
    // Characters outside ASCII become 0, which matches none of the comparisons with '-', '.' and
    // the like below.
    char c = ascii ? static_cast<char>(cp) : 0;
    switch (contentType) {
        case ContentType::Standard: return true;
        case ContentType::Alphanumeric: return !ascii || std::isalnum(static_cast<unsigned char>(c));
        case ContentType::IntegerNumber:
            return (ascii && std::isdigit(static_cast<unsigned char>(c))) ||
                   (c == '-' && at == 0 && sofar.find('-') == std::string::npos);
        case ContentType::DecimalNumber:
            if (ascii && std::isdigit(static_cast<unsigned char>(c))) return true;
            if (c == '-') return at == 0 && sofar.find('-') == std::string::npos;
            if (c == '.') return sofar.find('.') == std::string::npos;
            return false;
        case ContentType::Name: return !ascii || std::isalpha(static_cast<unsigned char>(c)) || c == ' ' || c == '\'' || c == '-';
        case ContentType::EmailAddress:
            return ascii && (std::isalnum(static_cast<unsigned char>(c)) ||
                             std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(c) != std::string_view::npos);
    }
    return true;
}

void InputField::Changed(const std::string& before) {
    // The label is updated before the listeners run, and also when the text stayed the same, since
    // the caret may have moved.
    RefreshDisplay();
    if (text != before) onValueChanged.Invoke(text);
}

void InputField::Insert(const std::string& typed) {
    std::string before = text;
    size_t i = 0;
    while (i < typed.size()) {
        uint32_t cp;
        size_t start = i;
        cp = NextCodePoint(typed, i);
        // The limit counts code points and is tested for each character, so a long paste is cut at
        // the limit, not refused whole.
        if (characterLimit > 0 && static_cast<int>(Utf8Length(text)) >= characterLimit) break;
        size_t at = ByteOffset(text, caret);
        // A refused character is skipped and the rest goes on: "1a2" in an integer field becomes
        // "12". Malformed bytes, read as U+FFFD, are dropped too.
        if (!Accepts(cp, text, at) || cp == 0xFFFD) continue;
        // Copies the character's original bytes, so nothing has to be encoded again.
        text.insert(at, typed.substr(start, i - start));
        ++caret;
    }
    Changed(before);
}

void InputField::SetText(const std::string& value) {
    // One change event, measured against the text before the call: Insert
    // alone would compare with the cleared text (no event for "" after
    // "Ann", a spurious one for the same text again).
    const std::string before = text;
    // With the listeners set aside, the Changed inside Insert invokes an empty event; they must be
    // back before the final Changed.
    UiEvent listeners = std::move(onValueChanged);
    onValueChanged = UiEvent{};
    text.clear();
    caret = 0;
    // The value passes the same filter and limit as typing, so the field may end up with less than
    // `value`.
    Insert(value);
    onValueChanged = std::move(listeners);
    Changed(before);
}

void InputField::Backspace() {
    if (caret <= 0) return;
    std::string before = text;
    // A character can take several bytes: in "aé" with the caret at 2 this erases bytes 1 to 3.
    size_t from = ByteOffset(text, caret - 1), to = ByteOffset(text, caret);
    text.erase(from, to - from);
    --caret;
    Changed(before);
}

// The caret stays where it is, as the following characters move up to it.
void InputField::DeleteForward() {
    int len = static_cast<int>(Utf8Length(text));
    if (caret >= len) return;
    std::string before = text;
    size_t from = ByteOffset(text, caret), to = ByteOffset(text, caret + 1);
    text.erase(from, to - from);
    Changed(before);
}

void InputField::SetCaretPosition(int position) {
    caret = std::clamp(position, 0, static_cast<int>(Utf8Length(text)));
    RefreshDisplay();
}

void InputField::SetComposition(const std::string& value) {
    if (composition == value) return;
    composition = value;
    RefreshDisplay();
}

void InputField::ActivateInputField() {
    if (focused || !interactable) return;
    focused = true;
    caret = static_cast<int>(Utf8Length(text));
    repeatKey.clear();
    FollowTextInput(Runtime::Current() && Runtime::Current()->ui && IsSelected());
    RefreshDisplay();
}

void InputField::DeactivateInputField() {
    if (!focused) return;
    focused = false;
    composition.clear();
    FollowTextInput(Runtime::Current() && Runtime::Current()->ui && IsSelected());
    RefreshDisplay();
    onEndEdit.Invoke(text);
}

void InputField::Submit() {
    if (!focused) return;
    // onEndEdit runs before onSubmit, and both see the field already unfocused.
    DeactivateInputField();
    onSubmit.Invoke(text);
}

void InputField::OnPointerUp(Vec2 canvasPoint, bool inside) {
    Selectable::OnPointerUp(canvasPoint, inside);
    if (inside) ActivateInputField();
}

void InputField::OnSubmit() {
    if (!focused) ActivateInputField();
}

void InputField::OnSelect() { FollowTextInput(true); }

void InputField::OnDeselect() {
    DeactivateInputField();
    FollowTextInput(false);
}

bool InputField::OnMove(int, int) { return focused; }

void InputField::ProcessEditing(float unscaledDelta) {
    if (!focused) return;
    InputSystem& in = Input();
    // The frame's typed text first, then the editing keys, as they came in.
    if (!in.TextTyped().empty()) Insert(in.TextTyped());
    if (!in.PastedText().empty()) Insert(in.PastedText());
    SetComposition(in.Composition());
    if (in.GetKeyDown("Return") || in.GetKeyDown("Keypad Enter")) {
        Submit();
        return;
    }
    if (in.GetKeyDown("Escape")) {
        DeactivateInputField();
        return;
    }
    // A pad's buttons type nothing: its back button ends the editing like
    // Escape, and is no "back" for the screen behind the field until
    // released. (While editing, the button's keys read idle: Backspace
    // deletes.)
    if (!endEditButton.empty() && in.GetButtonDown(endEditButton)) {
        in.HoldSharingWith(endEditButton, false);
        DeactivateInputField();
        return;
    }
    // While composing, the IME owns the editing keys.
    if (!composition.empty()) return;
    static const char* const EDIT_KEYS[] = {"Backspace", "Delete", "Left", "Right", "Home", "End"};
    std::string key;
    for (const char* k : EDIT_KEYS)
        if (in.GetKeyDown(k)) key = k;
    bool fire = !key.empty();
    if (fire) {
        repeatKey = key;
        repeatTime = -REPEAT_DELAY;
    } else if (!repeatKey.empty() && in.GetKey(repeatKey)) {
        repeatTime += unscaledDelta;
        if (repeatTime >= REPEAT_INTERVAL) {
            repeatTime -= REPEAT_INTERVAL;
            key = repeatKey;
            fire = true;
        }
    } else {
        repeatKey.clear();
    }
    if (!fire) return;
    int len = static_cast<int>(Utf8Length(text));
    if (key == "Backspace") Backspace();
    else if (key == "Delete") DeleteForward();
    else if (key == "Left") SetCaretPosition(caret - 1);
    else if (key == "Right") SetCaretPosition(caret + 1);
    else if (key == "Home") SetCaretPosition(0);
    else if (key == "End") SetCaretPosition(len);
    RefreshDisplay();
}

void InputField::RefreshDisplay() {
    // The placeholder shows only while the field is empty and unfocused, so starting an edit hides
    // it before anything is typed.
    if (SceneObject* p = placeholder.Get()) p->SetActive(text.empty() && !focused);
    SceneObject* t = textComponent.Get();
    TextLabel* label = t ? t->GetComponent<TextLabel>() : nullptr;
    if (!label) return;
    if (!focused) {
        label->text = text;
        return;
    }
    // The composition shows at the caret; the caret mark follows it.
    std::string shown = text;
    size_t at = ByteOffset(shown, caret);
    // Only the displayed copy changes; `text` never holds the composition or the caret mark. With
    // "ab", caret 1 and composition "x" the label reads "ax|b".
    shown.insert(at, composition + CARET);
    label->text = shown;
}

}  // namespace engine
