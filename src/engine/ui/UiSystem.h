#pragma once
// The interface system: the selected control, the pointer (mouse and
// touch) and keyboard / gamepad navigation for every canvas of the scene.
// The runtime runs it once per frame after the fixed steps and before the
// behaviours' Update, so a behaviour sees this frame's clicks already done.
//
// Input, per frame:
//   pointer  the mouse, or the first touch (a touch does what a left press
//            does): enter / exit / press / release on the topmost control
//            under it; a press selects the control; release over it clicks.
//   move     the "Horizontal" and "Vertical" axes (arrows, d-pad, stick):
//            moves the selection (see Selectable navigation); held, it
//            repeats after `repeatDelay` every `repeatInterval` (real time).
//   submit   the "Submit" button (Enter, pad A) clicks the selected control.
// While a text input field is being edited, keys go to it instead, and
// bound buttons and axes that come from held keys read as idle for the game
// (InputSystem::SetTextCapture).
// The selection never points at a destroyed control; a scene load clears it.
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Scene;
class InputSystem;
class Selectable;
class Graphic;
class Canvas;
class InputField;
class SceneObject;

// One graphic of a canvas in drawing order, with its place on the canvas.
struct UiDrawItem {
    const Graphic* graphic;
    UiRect rect;
};

class UiSystem {
public:
    float repeatDelay = 0.5f;      // seconds before a held direction repeats
    float repeatInterval = 0.1f;   // seconds between repeats

    void Update(Scene& scene, InputSystem& input, float unscaledDelta);

    Selectable* Selected() const { return selected.Get(); }
    void SetSelected(Selectable* s);
    // The Selectable on this object, or none.
    void SetSelected(SceneObject* obj);
    void ClearSelection() { SetSelected(static_cast<Selectable*>(nullptr)); }
    // The control the pointer is over, if any.
    Selectable* Hovered() const { return hovered.Get(); }
    // The text input field being edited, if any.
    InputField* Editing() const;

    // Every graphic of the active canvases, bottom first: root canvases by
    // sort order (ties in scene order), inside a canvas in hierarchy order.
    static std::vector<UiDrawItem> DrawList(const Scene& scene);
    // The topmost graphic that catches the pointer at a canvas point, and
    // the interactable control it belongs to (or null).
    static Selectable* HitTest(const Scene& scene, Vec2 canvasPoint);
    // The control automatic navigation reaches from `from` in direction
    // (dx, dy) (canvas axes, y up), or null.
    static Selectable* FindNeighbour(const Scene& scene, const Selectable& from, int dx, int dy);

private:
    void UpdatePointer(Scene& scene, InputSystem& input);
    void UpdateNavigation(Scene& scene, InputSystem& input, float unscaledDelta);
    Ref<Selectable> selected;
    Ref<Selectable> hovered;
    Ref<Selectable> pressedOn;
    bool pointerWasDown = false;
    bool touchWasDown = false;
    Vec2 lastTouch;
    int heldDx = 0, heldDy = 0;
    float heldTime = 0;
    float nextRepeat = 0;
};

// The interface system of the running engine.
UiSystem& Ui();

}  // namespace engine
