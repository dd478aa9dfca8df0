#pragma once
// An animation controller: named states, each showing a run of sprite
// frames (and optionally fading the sprite or moving a camera), switched by
// transitions on named bool, float and trigger parameters.
//
// Component keys (scene and template files):
//   "controller"  name of the controller file data/animators/NAME.json
//   "sprite"      object whose Sprite shows the frames (default: the Sprite
//                 on this object, else the first one among its children)
//   "camera"      object whose Camera the camera states move (default: the
//                 Camera on this object, else the main camera)
//   "unscaled"    run on real time (menus that animate while paused)
//
// Controller file (the state machine is an art asset shared by every object
// that names it):
//   {
//     "default": "Idle",
//     "parameters": {"isWalking": false, "animSpeed": 1},
//     "states": {
//       "Idle":  {"frames": ["hero_idle_0", "hero_idle_1"], "fps": 4},
//       "Punch": {"frames": ["hero_punch_side_0", "hero_punch_side_1"], "fps": 12, "loop": false},
//       "Climb": {"frames": ["hero_climb_0", "hero_climb_1"], "fps": 8, "speedParam": "animSpeed"},
//       "FadeIn": {"length": 1, "alpha": [0, 1]},
//       "Follow Player vCam": {"camera": {"follow": "Player", "viewSize": [16, 9], "blend": 1.5, "ease": "InOutSine"}}
//     },
//     "transitions": [
//       {"from": "Any",   "to": "Punch", "when": [["doPunch"]]},
//       {"from": "Idle",  "to": "Walk",  "when": [["isWalking", "true"]]},
//       {"from": "Walk",  "to": "Idle",  "when": [["isWalking", "false"]]},
//       {"from": "Climb", "to": "Idle",  "when": [["animSpeed", "<", 0.1]]},
//       {"from": "Punch", "to": "Idle",  "exitTime": 1}
//     ]
//   }
// State keys: "frames" (picture names), "fps" (10), "loop" (true), "speed"
// (1), "speedParam" (float parameter multiplying the speed; negative plays
// backwards), "length" (seconds; default frames / fps, or the camera blend),
// "alpha" [from, to] (sprite opacity over the length), "camera" {"position"
// [x, y] (world), "follow" (object path in the active scene, tracked every
// frame), "viewSize" [w, h], "blend" (seconds, 0 = cut), "ease" (curve name)}.
// Conditions: [name] a trigger (or a bool that is true); [name, true|false]
// or [name, "true"|"false"] a bool; [name, op, number] a float, with op one
// of > < >= <= == !=. All conditions of a transition must hold.
// "exitTime" (normalized: 1 = one play of the state) must also be reached;
// a transition without conditions waits for exitTime 1.
//
// Each frame (after the timed routines and tweens): the state's clock
// advances, then the first transition that holds is taken ("Any" ones
// first, in file order; one per frame) and the triggers it tested are used
// up. An "Any" transition does not re-enter the current state unless it
// tests a trigger. A trigger nobody uses stays set, as in most engines.
// The default state is entered when the object wakes; switching the object
// off and on keeps the state it was in.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Tween.h"

namespace engine {

class Sprite;
class Camera;

class Animator : public Behaviour {
public:
    ENGINE_COMPONENT(Animator)
    void Configure(PropReader& r) override;
    void Awake() override;
    void LateUpdate() override;

    // Replaces the states and transitions with a controller document (the
    // file form above); faults are logged with `origin` and the state or
    // transition they are in. False when there was any fault (the sound
    // parts are kept).
    bool LoadController(const nlohmann::json& doc, const std::string& origin);

    // Enters the state from its start at once (also the current one). An
    // unknown name is logged and changes nothing.
    void Play(const std::string& state);
    bool HasState(const std::string& state) const;

    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    bool GetTrigger(const std::string& name) const;

    // "" before any state was entered.
    const std::string& CurrentState() const { return current; }
    // Seconds spent in the current state (of its own clock, speed applied).
    float CurrentStateTime() const { return stateTime; }
    // Seconds of one play of the current state; 0 for an empty state.
    float CurrentStateLength() const;
    // State time / length: 1 = one play done (loops keep counting).
    float NormalizedTime() const;
    // Picture shown by the current state now; "" when it has no frames.
    std::string CurrentFrame() const;

    bool unscaled = false;

private:
    struct CameraMove {
        bool hasPosition = false;
        Vec2 position;
        bool hasViewSize = false;
        Vec2 viewSize;
        std::string follow;
        float blend = 0;
        Ease ease = Ease::InOutSine;
    };
    struct State {
        std::vector<std::string> frames;
        float fps = 10;
        bool loop = true;
        float speed = 1;
        std::string speedParam;
        float length = 0;
        bool hasAlpha = false;
        Vec2 alpha;
        bool hasCamera = false;
        CameraMove camera;
        std::vector<size_t> outgoing;  // indices of the transitions from here
    };
    struct Condition {
        enum Kind { Trigger, BoolIs, Greater, Less, GreaterEqual, LessEqual, Equal, NotEqual };
        std::string param;
        Kind kind = Trigger;
        bool flag = true;
        float value = 0;
    };
    struct Transition {
        std::string from;  // "" = any state
        std::string to;
        std::vector<Condition> when;
        float exitTime = -1;  // < 0: none
    };
    struct Controller {
        std::string defaultState;
        std::map<std::string, State> states;
        std::vector<Transition> transitions;
        std::vector<size_t> anyTransitions;  // indices of those from "Any"
        std::map<std::string, bool> bools;
        std::map<std::string, float> floats;
    };

    static std::shared_ptr<const Controller> LoadFile(const std::string& name, std::string& error);
    static bool Parse(const nlohmann::json& doc, const std::string& origin, Controller& out);
    // Whether the controller's transition `index` may be taken now.
    bool Holds(size_t index) const;
    void BindParameters();
    void Enter(const std::string& state);
    void Apply();
    const State* CurrentStatePtr() const;
    // The picture the state shows now, or null when it has none.
    const std::string* FrameOf(const State& s) const;
    Sprite* TargetSprite();
    Camera* TargetCamera();

    std::shared_ptr<const Controller> controller;
    Ref<Sprite> sprite;
    Ref<Camera> camera;
    bool spriteSearched = false;

    std::map<std::string, bool> bools;
    std::map<std::string, float> floats;
    std::set<std::string> triggers;
    // Each condition's parameter values in the maps above, transition by
    // transition (`boundStart`), for the controller `boundFor`.
    struct BoundParameter {
        const bool* flag;
        const float* number;
    };
    std::vector<BoundParameter> bound;
    std::vector<size_t> boundStart;
    const Controller* boundFor = nullptr;

    std::string current;
    // `current` looked up in the controller it was resolved for.
    mutable const Controller* resolvedFor = nullptr;
    mutable const State* resolved = nullptr;
    float stateTime = 0;
    Vec2 cameraFrom, cameraSizeFrom;
    Ref<SceneObject> followTarget;
    bool cameraSettled = false;
};

}  // namespace engine
