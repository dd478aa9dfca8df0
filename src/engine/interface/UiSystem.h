#pragma once
// The interface system: the selected control, the pointer (mouse and
// touch) and keyboard / gamepad navigation for every canvas of the scene.
// The runtime runs it once per frame after the fixed steps and before the
// behaviours' Update, so a behaviour sees this frame's clicks already done.
//
// Input, per frame:
//   pointer  the mouse, or the first touch (a touch does what a left press
//            does): enter / exit / press / release on the topmost control
//            under it; a press selects the control (unless its navigation
//            is None); release over it clicks.
//   move     the "Horizontal" and "Vertical" axes (arrows, d-pad, stick):
//            moves the selection (see Selectable navigation); held, it
//            repeats after `repeatDelay` every `repeatInterval` (real time).
//            A direction already held when a modal panel opens (walking
//            into a pause or the record offer) moves nothing in it until it
//            is released or changed (SetHeldIntoPanelWaits).
//   submit   the "Submit" button (Enter, pad A) clicks the selected control.
// While the last of these came from keys or a pad, not the pointer, the
// selected control shows a cue (a frame just outside it) so a keyboard
// player sees where they are; the pointer shows its place itself.
// While a text input field is being edited, keys go to it instead, and
// bound buttons and axes that come from held keys read as idle for the game
// (InputSystem::SetTextCapture); the Up and Down arrows end the editing and
// move on. A selected field that is not being edited starts editing with
// the first text typed, so letters bound to the axes type instead of
// moving the selection.
// A Submit that a control used leaves the other bindings of its key or pad
// button (pad A: also "Fire1") idle until released.
// The selection never points at a destroyed control; a scene load clears it.
// Whenever controls are shown and none of them is selected (the selected
// one went, was hidden or turned off), the default control of the topmost
// scope is selected: an open ModalPanel's (the panel then also keeps
// navigation and presses inside itself), else the first shown control of
// the topmost canvas that shows one. So keys and pads always have a place.
// A control with navigation None is for the pointer only: it is never
// selected that way, nor by a press, so a Submit never clicks it (a button
// over a level being played leaves pad A to the punch).
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/interface/RectTransform.h"

namespace engine {

class Scene;
class InputSystem;
class Selectable;
class Graphic;
class Canvas;
class InputField;
class SceneObject;
class ModalPanel;

// One graphic of a canvas in drawing order, with its place on the canvas.
struct UiDrawItem {
    const Graphic* graphic;
    UiRect rect;
    const Canvas* canvas;  // the root canvas it is drawn on
};

// The frame drawn around the selected control: the control's rectangle
// (canvas units; the renderer puts the frame a few pixels outside it), its
// colour, and the draw list item it goes on top of (the last one of the
// control's root canvas, so a higher canvas still covers it).
struct UiSelectionCue {
    UiRect rect;
    Color color;
    size_t after = 0;
};

class UiSystem {
public:
    float repeatDelay = 0.5f;     // seconds before a held direction repeats
    float repeatInterval = 0.1f;  // seconds between repeats

    void Update(Scene& scene, InputSystem& input, float unscaledDelta);
    // Off, a direction held into an opening modal panel repeats in it: for
    // replaying runs recorded before it waited.
    void SetHeldIntoPanelWaits(bool on) { heldIntoPanelWaits = on; }

    Selectable* Selected() const { return selected.Get(); }
    void SetSelected(Selectable* s);
    // The Selectable on this object, or none.
    void SetSelected(SceneObject* obj);
    void ClearSelection() { SetSelected(static_cast<Selectable*>(nullptr)); }
    // The control the pointer is over, if any.
    Selectable* Hovered() const { return hovered.Get(); }
    // The text input field being edited, if any.
    InputField* Editing() const;
    // The last navigation came from keys or a pad (a direction, Submit),
    // not from the pointer (moved, pressed or touched).
    bool NavigatingByKeys() const { return keyNavigation; }
    // The selection cue over this frame's draw list: none while the pointer
    // leads, nothing is selected, the control is not interactable, its
    // canvas turns the cue off, or none of its graphics shows.
    std::optional<UiSelectionCue> SelectionCue(const std::vector<UiDrawItem>& drawList) const;

    // Every graphic of the active canvases, bottom first: root canvases by
    // sort order (ties in scene order), inside a canvas in hierarchy order.
    // Laid out anew on each call; the list lives until the next call.
    static const std::vector<UiDrawItem>& DrawList(const Scene& scene);
    // The topmost graphic that catches the pointer at a canvas point, and
    // the interactable control it belongs to (or null).
    static Selectable* HitTest(const Scene& scene, Vec2 canvasPoint);
    // The control automatic navigation reaches from `from` in direction
    // (dx, dy) (canvas axes, y up), or null; only controls inside `within`
    // when one is given.
    static Selectable* FindNeighbour(const Scene& scene, const Selectable& from, int dx, int dy,
                                     const ModalPanel* within = nullptr);
    // The open modal panel drawn on top, or null.
    static ModalPanel* TopModal(const Scene& scene);
    // The control is drawn (one of its graphics, or its target graphic,
    // shows on the reference screen and is not faded out), active and
    // interactable: a player can see it and use it.
    static bool IsShown(const Scene& scene, const Selectable& s);
    // The control to select when none is: see the header comment. Null when
    // no control is shown.
    static Selectable* DefaultSelection(const Scene& scene);

private:
    void UpdatePointer(Scene& scene, InputSystem& input);
    void UpdateNavigation(Scene& scene, InputSystem& input, float unscaledDelta);
    // Selects the default control when the selection was lost or lies
    // outside the open modal panel.
    void KeepSelection(Scene& scene);
    // Ends the editing of `field` by an arrow key and moves on in that
    // direction (dy: +1 up, -1 down).
    void LeaveField(Scene& scene, InputField& field, int dy);
    Ref<Selectable> selected;
    Ref<Selectable> hovered;
    Ref<Selectable> pressedOn;
    bool pointerWasDown = false;
    bool mouseKnown = false;  // the mouse's place has been reported once
    bool touchWasDown = false;
    // True from the start: a first launch shows keyboard and pad players
    // where they are before they press anything.
    bool keyNavigation = true;
    Vec2 lastTouch;
    int heldDx = 0, heldDy = 0;
    float heldTime = 0;
    float nextRepeat = 0;
    bool heldIntoPanelWaits = true;
    const ModalPanel* heldUnder = nullptr;  // the top panel when the held direction was last seen
    bool heldSpent = false;                 // held from before that panel opened: no repeats
};

// The interface system of the running engine.
UiSystem& Ui();

}  // namespace engine
