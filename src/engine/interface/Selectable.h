#pragma once
// Base of the controls the player can point at, select and press (button,
// toggle, slider, text input field).
//
// State colours: the control tints its target graphic (an Image or text
// label, by default the first one on its own object) with the colour of its
// state times `colorMultiplier`, fading there over `fadeDuration` seconds of
// real time (menus work while the game is paused). The state is, first
// match wins: disabled (not interactable), pressed (pointer held on it, or
// Submit held while selected), selected, highlighted (pointer over it), normal.
//
// Navigation: with "Automatic" the keyboard, d-pad and stick move the
// selection to the nearest control in the pressed direction by layout;
// "Horizontal" and "Vertical" allow only that axis; "None" neither leaves
// this control nor lets others move onto it, and a pointer press does not
// select it: a control for the pointer only.
//
// Data keys: "interactable", "targetGraphic" (object path), "normalColor",
// "highlightedColor", "pressedColor", "selectedColor", "disabledColor",
// "colorMultiplier", "fadeDuration", "navigation" ("Automatic", "None",
// "Horizontal", "Vertical"), "onPointerEnter", "onPointerExit",
// "onPointerDown", "onPointerUp" (event bindings, see UiEvent.h).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/interface/UiEvent.h"

namespace engine {

class Graphic;
class RectTransform;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // seconds of real time
};

class Selectable : public Component {
public:
    void Configure(PropReader& r) override;
    void Awake() override;
    void OnDisable() override;

    enum class Navigation { None, Automatic, Horizontal, Vertical };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    ColorBlock colors;
    Navigation navigation = Navigation::Automatic;
    Ref<SceneObject> targetGraphic;  // object whose Image or TextLabel is tinted
    UiEvent onPointerEnter, onPointerExit, onPointerDown, onPointerUp;

    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    State CurrentState() const;
    // The tint the state asks for (colour times multiplier) and the one shown now.
    Color StateColor(State s) const;
    Color CurrentTint() const { return tint; }
    // Makes this the selected control of the scene.
    void Select();
    bool IsSelected() const;
    bool IsHovered() const { return hovered; }
    bool IsPressed() const { return pressed; }

    // --- driven by the interface system, once per frame ---
    virtual void OnPointerEnter();
    virtual void OnPointerExit();
    virtual void OnPointerDown(Vec2 canvasPoint);
    virtual void OnPointerUp(Vec2 canvasPoint, bool inside);
    virtual void OnDrag(Vec2 canvasPoint) {}
    virtual void OnSubmit() {}
    virtual void OnSubmitHeld(bool held) { submitHeld = held; }
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    // A navigation press while selected; true when the control used it
    // (a slider takes left and right), so the selection does not move.
    virtual bool OnMove(int dx, int dy) { return false; }
    // Steps the tint towards the state colour.
    void UpdateTint(float unscaledDelta);
    Graphic* TargetGraphic() const;

protected:
    bool hovered = false;
    bool pressed = false;
    bool submitHeld = false;

private:
    Color tint{1, 1, 1, 1};
    Color fadeFrom{1, 1, 1, 1};
    Color fadeTo{1, 1, 1, 1};
    float fadeTime = 0;
    bool tintStarted = false;
};

}  // namespace engine
