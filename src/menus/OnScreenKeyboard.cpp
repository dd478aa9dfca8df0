/*
 * Builds a keyboard from a layout string and turns key presses into edits of an input field. Awake
 * splits the layout into rows, places one template copy per character and adds the row of special
 * keys, each with a listener that calls Type, Delete, ToggleShift or PressOK. Labels and typed
 * text both derive from the layout's character and the shared `lowercase` flag, so they agree.
 * Lookups by name work only after Awake has built the keys.
 */
#include "menus/OnScreenKeyboard.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Text.h"
#include "engine/interface/Button.h"
#include "engine/interface/InputField.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/TextLabel.h"
#include "menus/ButtonController.h"

namespace {

// The byte length of the UTF-8 character starting at `text[i]`.
size_t CharacterBytes(const std::string& text, size_t i) {
    // The lead byte tells the length: 0xC3 shifted right by 5 is 6, so two bytes. A stray byte
    // counts as one, so the loop in Rows moves on, and the minimum keeps a character cut off at
    // the end inside the text. `i` must be below the size.
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, text.size() - i);
}

// Changes single-byte characters only; longer UTF-8 characters come back as they are. The cast
// matters because std::tolower is undefined for negative values.
std::string Lower(const std::string& character) {
    if (character.size() == 1) return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(character[0]))));
    return character;
}

}  // namespace

void OnScreenKeyboard::Configure(engine::PropReader& r) {
    ReadFields(r);
    onOK.Configure(r, "onOK");
    // One bad dimension resets both, so the layout arithmetic in Awake can rely on a positive key
    // size.
    if (keySize.x <= 0 || keySize.y <= 0) {
        r.Fail("keySize", "must be positive");
        keySize = {84, 72};
    }
}

std::vector<std::vector<std::string>> OnScreenKeyboard::Rows(const std::string& layout) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : engine::SplitToStrings(layout, '|')) {
        std::vector<std::string> row;
        for (size_t i = 0; i < line.size();) {
            const size_t n = CharacterBytes(line, i);
            if (line[i] != ' ') row.push_back(line.substr(i, n));  // Space has its own key
            i += n;
        }
        if (!row.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

engine::Button* OnScreenKeyboard::AddKey(const std::string& name, const std::string& text, const std::string& message,
                                         engine::Vec2 at, float width) {
    engine::SceneObject* obj = engine::Scenes().Instantiate(keyTemplate, {0, 0, 0}, &Owner());
    if (!obj) return nullptr;
    obj->name = name;
    if (auto* rect = obj->GetComponent<engine::RectTransform>()) {
        // Anchored to the parent's top centre with the pivot at the key's top left: `at.x` is the
        // left edge measured from the middle, and `at.y` goes negative downwards.
        rect->anchorMin = rect->anchorMax = {0.5f, 1};
        rect->pivot = {0, 1};
        rect->anchoredPosition = at;
        rect->sizeDelta = {width, keySize.y};
    }
    if (auto* label = obj->GetComponentInChildren<engine::TextLabel>(true)) {
        label->SetText(text);
        label->SetMessage(message);
    }
    auto* button = obj->GetComponent<engine::Button>();
    if (button) keys.emplace_back(button);
    return button;
}

void OnScreenKeyboard::Awake() {
    // Built once: the keyboard wakes when its panel is first shown.
    if (!keys.empty()) return;
    const auto rows = Rows(layout);
    const float step = keySize.x + keySpacing;
    size_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, row.size());
    // With the defaults the widest row has 10 keys: 10 * 94 - 10 = 930. The second value, here
    // 742, keeps the four special keys usable when the layout has only short rows or none.
    const float width = std::max(widest * step - keySpacing, 4 * (2 * keySize.x + keySpacing) + 3 * keySpacing);
    float y = 0;
    for (const auto& row : rows) {
        // Centres each row on its own: 10 keys start at -465, a row of 9 at -418.
        float x = -(row.size() * step - keySpacing) / 2;
        for (const std::string& character : row) {
            engine::Button* key = AddKey("Key " + character, character, "", {x, y}, keySize.x);
            if (key) {
                characterKeys.push_back({key, character});
                // The character is captured by value since `rows` ends with Awake, while
                // `lowercase` is read at the press, so Shift needs no new listeners.
                key->onClick.AddListener([this, character] { Type(lowercase ? Lower(character) : character); });
            }
            x += step;
        }
        y -= keySize.y + keySpacing;
    }
    // The last row: Shift, a wide Space, Delete and OK across the full width.
    const float unit = (width - 3 * keySpacing) / 9;  // widths 2 : 3 : 2 : 2
    float x = -width / 2;
    struct Special {
        const char* name;
        const char* message;
        float units;
        std::function<void()> press;
    };
    const Special specials[] = {
        {"Key Shift", "", 2, [this] { ToggleShift(); }},
        {"Key Space", "menu.key.space", 3, [this] { Type(" "); }},
        {"Key Delete", "menu.key.delete", 2, [this] { Delete(); }},
        {"Key OK", "menu.ok", 2, [this] { PressOK(); }},
    };
    // At width 930 a unit is 100, giving widths of 200, 300, 200 and 200 that end, with three
    // gaps, at +465.
    for (const Special& s : specials) {
        if (engine::Button* key = AddKey(s.name, "", s.message, {x, y}, s.units * unit)) key->onClick.AddListener(s.press);
        x += s.units * unit + keySpacing;
    }
    // Shift was built with an empty text and gets its first label here.
    ShowCase();
}

engine::Button* OnScreenKeyboard::FirstKey() const {
    for (const auto& key : keys)
        if (key) return key.Get();
    return nullptr;
}

// Returns the first match in build order, so of two equal characters in the layout the earlier key
// is found.
engine::Button* OnScreenKeyboard::Key(const std::string& name) const {
    for (const auto& key : keys)
        if (key && key->Owner().name == name) return key.Get();
    return nullptr;
}

void OnScreenKeyboard::Type(const std::string& character) {
    if (!inputField) return;
    // Keys always write at the end: the caret is where typing left it.
    inputField->SetCaretPosition(static_cast<int>(engine::Utf8Length(inputField->Text())));
    inputField->Insert(character);
}

// The caret goes to the end first, so the last character is removed wherever the player had put
// the caret. The position counts characters, not bytes.
void OnScreenKeyboard::Delete() {
    if (!inputField) return;
    inputField->SetCaretPosition(static_cast<int>(engine::Utf8Length(inputField->Text())));
    inputField->Backspace();
}

void OnScreenKeyboard::ToggleShift() {
    lowercase = !lowercase;
    ShowCase();
}

void OnScreenKeyboard::ShowCase() {
    for (const CharacterKey& key : characterKeys)
        if (key.button)
            if (auto* label = key.button->Owner().GetComponentInChildren<engine::TextLabel>(true))
                label->SetText(lowercase ? Lower(key.character) : key.character);
    // Shift shows the case it switches to.
    if (engine::Button* shift = Key("Key Shift"))
        if (auto* label = shift->Owner().GetComponentInChildren<engine::TextLabel>(true))
            label->SetText(lowercase ? "ABC" : "abc");
}

void OnScreenKeyboard::PressOK() { onOK.Invoke(); }

// Does nothing before Awake has built the keys, and the value is not kept for later.
void OnScreenKeyboard::SetOKInteractable(bool value) {
    if (engine::Button* ok = Key("Key OK")) ok->SetInteractable(value);
}
