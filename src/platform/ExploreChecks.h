#pragma once
// What must hold in every frame of the game, whatever a player does: the
// rules a seeded explorer (ExploreInput, `blockfall --explore SEED`) checks
// after each frame it drove.
//
//   selection  while a screen with controls is up (an active canvas shows an
//              interactable control that keys and pads can reach, drawn and
//              on screen) and no text field is being edited, exactly one of
//              the shown controls is selected; a control with navigation
//              None is for the pointer only (a "Try again" over a level
//              being played) and neither counts nor needs the selection;
//   modal      while a modal panel is open (an object with a ModalPanel
//              component), the selection stays inside the one on top;
//   time       the time scale is 1 unless the pause or the record panel is
//              shown;
//   log        no error line is written.
//
// A screen that opens selects its default control a frame or two later, and
// a scene's time is set when the scene starts, so a broken selection or
// time rule counts only once it has lasted its grace frames; an error line
// counts at once.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Scene;
class SceneObject;
class Selectable;
}  // namespace engine

class ExploreChecks {
public:
    static constexpr int SELECTION_GRACE_FRAMES = 6;
    static constexpr int TIME_GRACE_FRAMES = 1;

    ExploreChecks(uint64_t seed, std::string device);

    // After a frame: false at the first fault, which is logged as one error
    // line naming the seed, the device, the frame and what broke.
    bool Check();
    // One line for the end of a run: frames, scenes and screens seen.
    std::string Summary() const;
    uint64_t Frames() const { return frames; }

    // The controls a player sees and can use now: interactable, active, with
    // one of their own graphics drawn and not faded out, on the screen.
    static std::vector<engine::Selectable*> ShownControls(const engine::Scene& scene);
    static std::string PathOf(const engine::SceneObject& obj);

private:
    std::string SelectionFault(const engine::Scene& scene);
    std::string TimeFault(const engine::Scene& scene) const;
    bool Fail(const std::string& what, uint64_t since);

    uint64_t seed;
    std::string device;
    uint64_t frames = 0;
    uint64_t errorsBefore = 0;
    // The frame each rule has been broken since (0: it holds).
    uint64_t selectionBrokenSince = 0;
    uint64_t timeBrokenSince = 0;
    std::set<std::string> scenes;
    std::set<std::string> screens;  // the parents of the controls seen selected
};
