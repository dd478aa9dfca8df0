/*
 * Tests the running game against a few rules after each frame and reports the first one broken.
 * Check counts the frame, looks for logged errors, then passes the texts from SelectionFault and
 * TimeFault through a grace count, where an empty text means the rule holds. The caller should
 * stop at the first false: errorsBefore is set only in the constructor, so a counted error fails
 * the later calls as well.
 */
#include "platform/ExploreChecks.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/Canvas.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/ModalPanel.h"
#include "engine/interface/Selectable.h"
#include "engine/interface/UiSystem.h"
#include "records/PanelController.h"

namespace {
// Below this a graphic is faded out.
constexpr float SHOWN_ALPHA = 0.01f;

// Judges by the centre alone, edges included: a graphic partly off the screen still counts while
// its centre is on it.
bool OnScreen(const engine::UiRect& r) {
    const engine::Vec2 c = r.Center();
    return c.x >= 0 && c.x <= engine::Canvas::REFERENCE_WIDTH && c.y >= 0 && c.y <= engine::Canvas::REFERENCE_HEIGHT;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
}  // namespace

// The error count is taken here, so errors logged before the run are not charged to it.
ExploreChecks::ExploreChecks(uint64_t seedValue, std::string deviceName)
    : seed(seedValue), device(std::move(deviceName)), errorsBefore(engine::Log::ErrorCount()) {}

std::string ExploreChecks::PathOf(const engine::SceneObject& obj) {
    std::string path = obj.name;
    for (const engine::SceneObject* p = obj.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

// The result keeps the order of the draw list, which is why SelectionFault names the last entry as
// the one on top. A control with several graphics is listed once, at the place of the first that
// qualifies.
std::vector<engine::Selectable*> ExploreChecks::ShownControls(const engine::Scene& scene) {
    std::vector<engine::Selectable*> shown;
    for (const engine::UiDrawItem& item : engine::UiSystem::DrawList(scene)) {
        if (item.graphic->DrawColor().a <= SHOWN_ALPHA || !OnScreen(item.rect)) continue;
        const engine::SceneObject& owner = item.graphic->Owner();
        // A control shows through a graphic on its own object or its target graphic.
        auto* s = owner.GetComponent<engine::Selectable>();
        // The parent counts only if this very object is its target graphic; a mere label under a
        // button does not make the button shown.
        if (!s)
            if (const engine::SceneObject* parent = owner.Parent())
                if (auto* p = parent->GetComponent<engine::Selectable>(); p && p->targetGraphic.Get() == &owner) s = p;
        if (!s || !s->IsActiveAndEnabled() || !s->interactable) continue;
        if (std::find(shown.begin(), shown.end(), s) == shown.end()) shown.push_back(s);
    }
    return shown;
}

std::string ExploreChecks::SelectionFault(const engine::Scene& scene) {
    engine::UiSystem& ui = engine::Ui();
    const std::vector<engine::Selectable*> shown = ShownControls(scene);
    const engine::ModalPanel* modal = engine::UiSystem::TopModal(scene);
    engine::Selectable* selected = ui.Selected();
    if (selected) {
        const engine::SceneObject& owner = selected->Owner();
        screens.insert(owner.Parent() ? PathOf(*owner.Parent()) : std::string("(root)"));
        if (modal && !modal->Holds(owner))
            return "the selection " + Quoted(PathOf(owner)) + " is outside the open modal panel " +
                   Quoted(PathOf(modal->Owner()));
    }
    std::vector<const engine::Selectable*> reachable;
    for (const engine::Selectable* s : shown)
        if (s->navigation != engine::Selectable::Navigation::None) reachable.push_back(s);
    // Nothing needs the selection while text is edited or when only pointer controls show. The
    // modal rule above has been tested by then, so it holds in these cases too.
    if (ui.Editing() || reachable.empty()) return "";
    if (!selected)
        return "no control is selected while " + std::to_string(reachable.size()) + " are shown (" +
               Quoted(PathOf(reachable.back()->Owner())) + " on top)";
    // Searches shown, not reachable, so a selected control that is for the pointer only is
    // accepted.
    if (std::find(shown.begin(), shown.end(), selected) == shown.end())
        return "the selected control " + Quoted(PathOf(selected->Owner())) +
               (!selected->IsActiveAndEnabled() ? " is switched off"
                : !selected->interactable       ? " is not interactable"
                                                : " is not shown") +
               " while " + std::to_string(shown.size()) + " others are (" + Quoted(PathOf(shown.back()->Owner())) + " on top)";
    return "";
}

std::string ExploreChecks::TimeFault(const engine::Scene& scene) const {
    const float scale = engine::CurrentTime().timeScale;
    if (scale == 1) return "";
    for (const PanelController* panels : scene.FindObjectsOfType<PanelController>())
        if (panels->PausePanelShown() || panels->RecordPanelShown()) return "";
    return "the time scale is " + engine::FormatFloat(scale) + " with neither the pause nor the record panel shown";
}

// Takes the frame the fault began, so a selection broken since frame 120 and reported at 126 reads
// "frame 120 (still at frame 126)". The result is false in every case, for Check to pass on.
bool ExploreChecks::Fail(const std::string& what, uint64_t since) {
    const engine::Scene& scene = engine::Scenes().Active();
    engine::Log::Error("explore: seed " + std::to_string(seed) + ", " + device + ", frame " + std::to_string(since) +
                       (since != frames ? " (still at frame " + std::to_string(frames) + ")" : std::string()) + " in scene " +
                       std::to_string(scene.BuildIndex()) + " " + Quoted(scene.Name()) + ": " + what);
    return false;
}

bool ExploreChecks::Check() {
    ++frames;
    const engine::Scene& scene = engine::Scenes().Active();
    scenes.insert(scene.Name());
    if (engine::Log::ErrorCount() != errorsBefore) return Fail("an error was logged: " + engine::Log::LastError(), frames);

    // Turns a fault text into pass or fail. With a grace of 6, a fault first seen at frame 120
    // passes up to 125 and fails at 126; one good frame in between starts the count again. Since
    // frames is raised before any rule runs, it is at least 1 here, which leaves 0 free to mean
    // that the rule holds.
    auto rule = [&](const std::string& fault, uint64_t& brokenSince, int grace) {
        if (fault.empty()) {
            brokenSince = 0;
            return true;
        }
        if (brokenSince == 0) brokenSince = frames;
        return frames - brokenSince < static_cast<uint64_t>(grace) || Fail(fault, brokenSince);
    };
    return rule(SelectionFault(scene), selectionBrokenSince, SELECTION_GRACE_FRAMES) &&
           rule(TimeFault(scene), timeBrokenSince, TIME_GRACE_FRAMES);
}

// The names come out sorted and once each because they are kept in sets. The wording is fixed, so
// it suits a run in which no Check failed.
std::string ExploreChecks::Summary() const {
    auto join = [](const std::set<std::string>& names) {
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : ", ") + Quoted(n);
        return out;
    };
    return "explore: seed " + std::to_string(seed) + ", " + device + ": " + std::to_string(frames) +
           " frames without a fault; scenes " + join(scenes) + "; screens " + join(screens);
}
