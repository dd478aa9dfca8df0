#include "engine/interface/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/InputField.h"
#include "engine/interface/ModalPanel.h"
#include "engine/interface/Selectable.h"

namespace engine {

namespace {
bool IsRootCanvas(const Canvas& c) {
    const SceneObject* p = c.Owner().Parent();
    return !p || !p->GetComponentInParent<Canvas>();
}

// What the active canvases hold, in drawing order, as the scene's structure
// was when it was last walked. Finding it casts every component under every
// canvas; most frames only move rectangles (tweens) or change nothing, so
// the walk is redone only when the structure or a canvas's sort order
// changed, and each call lays out again only the rectangles whose own
// values or parent changed.
struct UiLayout {
    // What a rectangle is made from besides its parent's (compared bit for
    // bit: the same bits make the same rectangle).
    struct Inputs {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        float scaleX = 0, scaleY = 0;
    };
    struct Node {
        const SceneObject* obj;
        const RectTransform* rt;  // null: fills its parent
        int parent;               // index in `nodes`; < 0 for a root canvas
        Inputs laidFrom;
        bool laid = false;
        bool moved = false;  // this call
    };
    struct Drawn {
        const Graphic* graphic;
        int node;
        const Canvas* canvas;
    };
    struct Root {
        const Canvas* canvas;
        int sortOrder;
    };
    const Scene* scene = nullptr;
    uint64_t version = 0;
    std::vector<Root> roots;
    std::vector<Node> nodes;  // depth first: a parent before its children
    std::vector<Drawn> drawn;
    std::vector<UiRect> rects;
    std::vector<Vec2> scales;
    std::vector<UiDrawItem> items;

    bool Fresh(const Scene& s) const {
        if (scene != &s || version != s.StructureVersion()) return false;
        for (const Root& r : roots)
            if (r.canvas->sortOrder != r.sortOrder) return false;
        return true;
    }
    // Keeps `obj` (and returns true) when it or an object below it draws:
    // other rectangles need no laying out.
    bool Collect(const SceneObject& obj, int parent, const Canvas* root) {
        if (!obj.ActiveInHierarchy()) return false;
        const int self = static_cast<int>(nodes.size());
        nodes.push_back({&obj, parent < 0 ? nullptr : obj.GetComponent<RectTransform>(), parent, {}});
        const size_t drawnBefore = drawn.size();
        for (auto& c : obj.Components()) {
            auto* g = ComponentCast<Graphic>(c.get());
            if (!g || !g->IsAlive() || !g->Enabled()) continue;
            drawn.push_back({g, self, root});
        }
        bool draws = drawn.size() > drawnBefore;
        for (auto& ch : obj.Children()) draws = Collect(*ch, self, root) || draws;
        if (!draws) nodes.resize(self);  // nothing below it was kept either
        return draws;
    }
    void Rebuild(const Scene& s) {
        scene = &s;
        version = s.StructureVersion();
        roots.clear();
        nodes.clear();
        drawn.clear();
        for (const Canvas* c : s.FindObjectsOfType<Canvas>())
            if (IsRootCanvas(*c)) roots.push_back({c, c->sortOrder});
        std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.sortOrder < b.sortOrder; });
        for (const Root& r : roots) Collect(r.canvas->Owner(), -1, r.canvas);
        rects.assign(nodes.size(), {});
        scales.assign(nodes.size(), {});
        items.resize(drawn.size());
    }
    static Inputs InputsOf(const Node& n) {
        const RectTransform& rt = *n.rt;
        return {rt.anchorMin,          rt.anchorMax,         rt.pivot, rt.anchoredPosition, rt.sizeDelta,
                n.obj->LocalScale().x, n.obj->LocalScale().y};
    }
    // `rect` and `scale` of each object are its own place and content scale,
    // worked out from its parent's.
    void Layout() {
        for (size_t i = 0; i < nodes.size(); ++i) {
            Node& n = nodes[i];
            if (n.parent < 0) {
                const UiRect rect = CanvasRectOf(*n.obj);
                n.moved = !n.laid || std::memcmp(&rect, &rects[i], sizeof rect) != 0;
                rects[i] = rect;
                scales[i] = {1, 1};
                n.laid = true;
                continue;
            }
            const bool parentMoved = nodes[n.parent].moved;
            if (!n.rt) {
                n.moved = parentMoved;
                rects[i] = rects[n.parent];
                scales[i] = scales[n.parent];
                continue;
            }
            const Inputs now = InputsOf(n);
            if (n.laid && !parentMoved && std::memcmp(&now, &n.laidFrom, sizeof now) == 0) {
                n.moved = false;
                continue;
            }
            rects[i] = ChildRectOf(*n.obj, n.rt, rects[n.parent], scales[n.parent], scales[i]);
            n.laidFrom = now;
            n.laid = true;
            n.moved = true;
        }
        for (size_t k = 0; k < drawn.size(); ++k) items[k] = {drawn[k].graphic, rects[drawn[k].node], drawn[k].canvas};
    }
};

int Sign(float v) { return v > 0.5f ? 1 : v < -0.5f ? -1 : 0; }
}  // namespace

const std::vector<UiDrawItem>& UiSystem::DrawList(const Scene& scene) {
    thread_local UiLayout layout;
    if (!layout.Fresh(scene)) layout.Rebuild(scene);
    layout.Layout();
    return layout.items;
}

std::optional<UiSelectionCue> UiSystem::SelectionCue(const std::vector<UiDrawItem>& list) const {
    const Selectable* s = selected.Get();
    if (!keyNavigation || !s || !s->IsActiveAndEnabled() || !s->interactable) return std::nullopt;
    const SceneObject& owner = s->Owner();
    const Canvas* canvas = owner.GetComponentInParent<Canvas>();
    if (!canvas || !canvas->selectionCue) return std::nullopt;
    const SceneObject* target = s->targetGraphic.Get();
    // Shown only when the control itself is: one of its own graphics (or its
    // target graphic) is drawn and not faded out.
    const Canvas* root = nullptr;
    for (const UiDrawItem& item : list) {
        const SceneObject& o = item.graphic->Owner();
        if ((&o == &owner || &o == target) && item.graphic->DrawColor().a > 0.01f) {
            root = item.canvas;
            break;
        }
    }
    if (!root) return std::nullopt;
    size_t after = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].canvas == root) after = i;
    return UiSelectionCue{CanvasRectOf(owner), canvas->selectionCueColor, after};
}

Selectable* UiSystem::HitTest(const Scene& scene, Vec2 p) {
    const std::vector<UiDrawItem>& list = DrawList(scene);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->rect.Contains(p)) continue;
        // The topmost catching graphic decides: its control, or nothing (a blocker).
        Selectable* s = it->graphic->Owner().GetComponentInParent<Selectable>();
        return (s && s->IsActiveAndEnabled() && s->interactable) ? s : nullptr;
    }
    return nullptr;
}

Selectable* UiSystem::FindNeighbour(const Scene& scene, const Selectable& from, int dx, int dy, const ModalPanel* within) {
    using Nav = Selectable::Navigation;
    if (from.navigation == Nav::None) return nullptr;
    if (from.navigation == Nav::Horizontal && dx == 0) return nullptr;
    if (from.navigation == Nav::Vertical && dy == 0) return nullptr;
    UiRect a = CanvasRectOf(from.Owner());
    Vec2 dir{static_cast<float>(dx), static_cast<float>(dy)};
    float len = dir.Length();
    if (len == 0) return nullptr;
    dir = dir * (1 / len);
    // Start at the edge facing the direction, so wide controls are not
    // passed over by narrow ones beside them.
    Vec2 start{a.Center().x + dir.x * a.w / 2, a.Center().y + dir.y * a.h / 2};
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : scene.FindObjectsOfType<Selectable>()) {
        if (s == &from || !s->interactable || s->navigation == Nav::None) continue;
        if (!s->Owner().GetComponentInParent<Canvas>()) continue;
        if (within && !within->Holds(s->Owner())) continue;
        // To the candidate's nearest point: a wide control beside a small one is near all along.
        UiRect b = CanvasRectOf(s->Owner());
        Vec2 v = Vec2{std::clamp(start.x, b.x, b.x + b.w), std::clamp(start.y, b.y, b.y + b.h)} - start;
        float dot = v.x * dir.x + v.y * dir.y;
        if (dot <= 0) continue;
        // Nearer and straighter ahead wins: dot / distance squared.
        float score = dot / std::max(v.x * v.x + v.y * v.y, 1e-4f);
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

namespace {
// Whether one of the control's graphics is drawn on the reference screen
// and not faded out; `item` then holds it.
bool DrawnItemOf(const std::vector<UiDrawItem>& list, const Selectable& s, const UiDrawItem** item) {
    const SceneObject& owner = s.Owner();
    const SceneObject* target = s.targetGraphic.Get();
    const UiRect screen{0, 0, Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT};
    for (const UiDrawItem& it : list) {
        const SceneObject& o = it.graphic->Owner();
        if (&o != &owner && &o != target) continue;
        if (it.graphic->DrawColor().a <= 0.01f) continue;
        const UiRect& r = it.rect;
        if (r.x >= screen.w || r.y >= screen.h || r.x + r.w <= 0 || r.y + r.h <= 0) continue;
        if (item) *item = &it;
        return true;
    }
    return false;
}

bool Usable(const Selectable& s) { return s.IsActiveAndEnabled() && s.interactable; }
}  // namespace

ModalPanel* UiSystem::TopModal(const Scene& scene) {
    std::vector<ModalPanel*> open = scene.FindObjectsOfType<ModalPanel>();
    if (open.size() <= 1) return open.empty() ? nullptr : open.front();
    const std::vector<UiDrawItem>& list = DrawList(scene);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        for (ModalPanel* m : open)
            if (m->Holds(it->graphic->Owner())) return m;
    return open.back();
}

bool UiSystem::IsShown(const Scene& scene, const Selectable& s) { return Usable(s) && DrawnItemOf(DrawList(scene), s, nullptr); }

Selectable* UiSystem::DefaultSelection(const Scene& scene) {
    const ModalPanel* modal = TopModal(scene);
    // Controls that could take the selection, found before anything is laid
    // out: during play a level usually has none, and this runs every frame.
    std::vector<Selectable*> usable;
    for (Selectable* s : scene.FindObjectsOfType<Selectable>())
        if (Usable(*s) && s->navigation != Selectable::Navigation::None && (!modal || modal->Holds(s->Owner())))
            usable.push_back(s);
    Selectable* preferred = nullptr;
    if (modal)
        if (SceneObject* d = modal->defaultSelected.Get())
            if (auto* s = d->GetComponent<Selectable>(); s && Usable(*s)) preferred = s;
    if (usable.empty() && !preferred) return nullptr;
    const std::vector<UiDrawItem>& list = DrawList(scene);
    if (preferred && DrawnItemOf(list, *preferred, nullptr)) return preferred;
    // The first shown control (in drawing, that is hierarchy, order) of
    // the topmost canvas showing one, inside the modal panel when one is open.
    struct Candidate {
        Selectable* control;
        size_t at;
        const Canvas* canvas;
    };
    std::vector<Candidate> shown;
    for (Selectable* s : usable) {
        const UiDrawItem* item = nullptr;
        if (DrawnItemOf(list, *s, &item)) shown.push_back({s, static_cast<size_t>(item - list.data()), item->canvas});
    }
    if (shown.empty()) return nullptr;
    const Canvas* top = std::max_element(shown.begin(), shown.end(), [](auto& a, auto& b) { return a.at < b.at; })->canvas;
    const Candidate* first = nullptr;
    for (const Candidate& c : shown)
        if (c.canvas == top && (!first || c.at < first->at)) first = &c;
    return first->control;
}

void UiSystem::KeepSelection(Scene& scene) {
    Selectable* s = selected.Get();
    const ModalPanel* modal = TopModal(scene);
    if (s && Usable(*s) && (!modal || modal->Holds(s->Owner())) && DrawnItemOf(DrawList(scene), *s, nullptr)) return;
    if (Selectable* d = DefaultSelection(scene)) SetSelected(d);
    else if (s && modal && !modal->Holds(s->Owner())) ClearSelection();
}

void UiSystem::SetSelected(Selectable* s) {
    Selectable* old = selected.Get();
    if (old == s) return;
    selected = Ref<Selectable>(s);
    if (old) old->OnDeselect();
    if (s && selected.Get() == s) s->OnSelect();
}

void UiSystem::SetSelected(SceneObject* obj) { SetSelected(obj ? obj->GetComponent<Selectable>() : nullptr); }

InputField* UiSystem::Editing() const {
    auto* f = dynamic_cast<InputField*>(selected.Get());
    return f && f->IsFocused() ? f : nullptr;
}

void UiSystem::UpdatePointer(Scene& scene, InputSystem& input) {
    const auto& touches = input.Touches();
    bool touch = !touches.empty();
    bool down = touch || input.GetMouseButton(0);
    // A lifted finger releases where it last was, not where the mouse rests.
    Vec2 window = touch ? touches.front() : touchWasDown ? lastTouch : input.MousePosition();
    if (touch) lastTouch = touches.front();
    Vec2 p = Canvas::WindowToCanvas(window);
    // The window's first report of where the mouse rests is no use of it:
    // a keyboard or pad player keeps the selection cue from the first frame.
    const bool firstReport = !mouseKnown && !touch && !down && input.PointerUsed();
    if (input.PointerUsed()) mouseKnown = true;
    bool usePointer = touch || (input.PointerUsed() && !firstReport) || down || pointerWasDown;
    if (usePointer) keyNavigation = false;
    Selectable* over = usePointer ? HitTest(scene, p) : hovered.Get();
    // An open modal panel holds the player: controls behind it do not answer.
    if (over && usePointer)
        if (const ModalPanel* modal = TopModal(scene); modal && !modal->Holds(over->Owner())) over = nullptr;
    if (over != hovered.Get()) {
        if (Selectable* old = hovered.Get()) old->OnPointerExit();
        hovered = Ref<Selectable>(over);
        if (over) over->OnPointerEnter();
    }
    if (down && !pointerWasDown) {
        pressedOn = Ref<Selectable>(hovered.Get());
        if (Selectable* s = pressedOn.Get()) s->OnPointerDown(p);
        else if (Editing()) ClearSelection();  // a press elsewhere ends the editing
    } else if (down) {
        if (Selectable* s = pressedOn.Get()) s->OnDrag(p);
    } else if (pointerWasDown) {
        Selectable* s = pressedOn.Get();
        pressedOn.Reset();
        if (s) s->OnPointerUp(p, hovered.Get() == s);
        // A lifted finger hovers nothing.
        if (touchWasDown && !touch)
            if (Selectable* h = hovered.Get()) {
                hovered.Reset();
                h->OnPointerExit();
            }
    }
    pointerWasDown = down;
    touchWasDown = touch;
}

void UiSystem::UpdateNavigation(Scene& scene, InputSystem& input, float dt) {
    int dx = Sign(input.GetAxisRaw("Horizontal")), dy = Sign(input.GetAxisRaw("Vertical"));
    // One axis at a time: the horizontal one wins a diagonal.
    if (dx != 0) dy = 0;
    bool fire = false;
    if (dx == 0 && dy == 0) {
        heldTime = 0;
        heldSpent = false;
    } else {
        // Looked up only while a direction is held: during play that is
        // most frames, and the open panels are a cached list.
        const ModalPanel* top = TopModal(scene);
        if (heldIntoPanelWaits && top && top != heldUnder && (heldDx != 0 || heldDy != 0)) heldSpent = true;
        heldUnder = top;
        if (dx != heldDx || dy != heldDy) {
            fire = true;
            heldSpent = false;
            heldTime = 0;
            nextRepeat = repeatDelay;
        } else if (!heldSpent) {
            heldTime += dt;
            if (heldTime >= nextRepeat) {
                fire = true;
                nextRepeat += repeatInterval;
            }
        }
    }
    heldDx = dx;
    heldDy = dy;
    if (dx != 0 || dy != 0 || input.GetButtonDown("Submit")) keyNavigation = true;
    Selectable* s = selected.Get();
    if (fire && s && !s->OnMove(dx, dy))
        if (Selectable* next = FindNeighbour(scene, *s, dx, dy, TopModal(scene))) SetSelected(next);
    s = selected.Get();
    if (!s) return;
    s->OnSubmitHeld(input.GetButton("Submit"));
    if (input.GetButtonDown("Submit")) {
        s->OnSubmit();
        // The press was the control's: what shares its key or pad button
        // (pad A is also the punch) waits for its release.
        input.HoldSharingWith("Submit", true);
    }
}

void UiSystem::LeaveField(Scene& scene, InputField& field, int dy) {
    field.DeactivateInputField();
    keyNavigation = true;
    // The arrow goes on held as a navigation direction: it repeats after
    // the delay instead of moving once more at the next frame.
    heldDx = 0;
    heldDy = dy;
    heldTime = 0;
    nextRepeat = repeatDelay;
    heldUnder = TopModal(scene);
    heldSpent = false;
    if (Selectable* next = FindNeighbour(scene, field, 0, dy, heldUnder)) SetSelected(next);
}

void UiSystem::Update(Scene& scene, InputSystem& input, float unscaledDelta) {
    if (Selectable* s = selected.Get(); s && !s->IsActiveAndEnabled()) ClearSelection();
    if (!Editing()) KeepSelection(scene);
    UpdatePointer(scene, input);
    // A selected field takes what is typed: the first letter starts the
    // editing instead of moving the selection (W, A, S and D are also the
    // axes).
    auto* field = dynamic_cast<InputField*>(selected.Get());
    bool typed = !input.TextTyped().empty() || !input.PastedText().empty() || !input.Composition().empty();
    if (field && !field->IsFocused() && typed && field->IsActiveAndEnabled()) field->ActivateInputField();
    if (InputField* f = Editing()) {
        f->ProcessEditing(unscaledDelta);
        // Up and Down leave a one-line field for its neighbour; letters
        // never move the selection (text capture reads them idle).
        int dy = input.GetKeyDown("Up") ? 1 : input.GetKeyDown("Down") ? -1 : 0;
        if (dy != 0 && Editing() == f) LeaveField(scene, *f, dy);
    } else if (!(field && typed)) {
        UpdateNavigation(scene, input, unscaledDelta);
    }
    for (Selectable* s : scene.FindObjectsOfType<Selectable>()) s->UpdateTint(unscaledDelta);
    // Decided after this frame's editing, so the Enter that ends it is seen by the game.
    input.SetTextCapture(Editing() != nullptr);
}

UiSystem& Ui() { return *Runtime::Current()->ui; }

}  // namespace engine
