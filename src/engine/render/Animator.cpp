/*
 * Runs a state machine loaded from JSON and shows its current state by writing a sprite's image
 * and alpha and a camera's position and view size. Parse turns a document into a Controller of
 * states, parameter defaults and transitions; LoadFile shares such controllers between animators
 * through a cache. Each LateUpdate advances the state time, takes at most one transition whose
 * conditions hold, and writes the result through Enter or Apply. Looked-up states and parameter
 * pointers are kept between frames, keyed by the controller's address, so code that swaps the
 * controller, the state or the parameter maps must reset resolvedFor or boundFor.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Compared before state names are looked up, so "from": "Any" means every state even if a state
// carries that name.
const char* const ANY_STATE = "Any";

// Lands exactly on `b` once done, so a finished blend leaves no rounding residue.
float Mix(float a, float b, float e, bool done) { return done ? b : Lerp(a, b, e); }

// Accepts a JSON boolean or the strings "true" and "false". Anything else returns false and leaves
// `out` as it was.
bool ParseBoolValue(const json& v, bool& out) {
    if (v.is_boolean()) {
        out = v.get<bool>();
        return true;
    }
    if (v.is_string() && (v == "true" || v == "false")) {
        out = v == "true";
        return true;
    }
    return false;
}

void LogAll(const std::vector<std::string>& faults) {
    for (auto& f : faults) Log::Error(f);
}

}  // namespace

// ------------------------------------------------------------------ loading

void Animator::Configure(PropReader& r) {
    // Only the default state's name is known after this; entering it is left to Awake. Without a
    // controller name the current controller and parameters stay.
    std::string name;
    r.Read("controller", name);
    r.ReadComponent("sprite", sprite);
    r.ReadComponent("camera", camera);
    r.Read("unscaled", unscaled);
    if (!name.empty()) {
        std::string error;
        controller = LoadFile(name, error);
        // The cached state points into the controller just replaced, so it must be dropped even
        // when loading failed and `controller` is now null.
        resolvedFor = nullptr;
        if (!controller) {
            Log::Error(r.Where() + ".controller: no animation controller \"" + name + "\" (" + error + ")");
            return;
        }
        // The maps are replaced whole: values set earlier are lost and the controller's defaults
        // apply. LoadController merges instead.
        bools = controller->bools;
        floats = controller->floats;
        // Assigning the maps may free the nodes that the bound conditions point to. Resetting this
        // makes the next LateUpdate bind again before it tests a transition, even if the same
        // shared controller came back.
        boundFor = nullptr;
    }
}

// Returns null and fills `error` only when the file can't be read as JSON. Faults in the content
// are logged by Parse, and the controller is still used with whatever parts were valid.
std::shared_ptr<const Animator::Controller> Animator::LoadFile(const std::string& name, std::string& error) {
    // Parsed once per file version: every walker of a level shares one
    // controller, and an edited file is read afresh.
    struct Cached {
        std::filesystem::file_time_type written;
        std::shared_ptr<const Controller> controller;
    };
    static std::map<std::string, Cached> cache;
    std::string path = Assets::DataPath("animators/" + name + ".json");
    std::error_code ec;
    // The error_code form doesn't throw for a missing file; the failure then skips the cache and
    // ReadJsonFile supplies the error text.
    auto written = std::filesystem::last_write_time(path, ec);
    auto it = cache.find(path);
    // Times are tested for equality, not for being newer, so putting back an older file also
    // causes a fresh read.
    if (!ec && it != cache.end() && it->second.written == written) return it->second.controller;
    DataError err;
    auto doc = ReadJsonFile(path, err);
    if (!doc) {
        error = err.text;
        return nullptr;
    }
    auto c = std::make_shared<Controller>();
    Parse(*doc, path, *c);
    // Replaces the entry of an older version. Animators still holding that version keep it alive
    // through their shared_ptr. A file with content faults is cached too, so its faults are logged
    // once per version, not once per animator.
    cache[path] = {written, c};
    return c;
}

// Swaps the controller on a possibly running animator. The new controller is installed even when
// Parse found faults; the return value only tells whether there were none.
bool Animator::LoadController(const json& doc, const std::string& origin) {
    auto c = std::make_shared<Controller>();
    bool ok = Parse(doc, origin, *c);
    controller = c;
    // Merges by name: the new defaults overwrite parameters of the same name, and other values set
    // before stay.
    for (auto& [k, v] : c->bools) bools[k] = v;
    for (auto& [k, v] : c->floats) floats[k] = v;
    // A state name that also exists in the new controller goes on playing with its stateTime
    // unchanged; otherwise the default state takes over below.
    if (!current.empty() && !HasState(current)) current.clear();
    resolvedFor = nullptr;
    boundFor = nullptr;
    // An inactive owner doesn't enter a state here; Awake makes the same check for an animator
    // that still has none.
    if (current.empty() && !c->defaultState.empty() && OwnerPtr() && Owner().ActiveInHierarchy()) Enter(c->defaultState);
    return ok;
}

// Collects faults instead of stopping at the first, so one load reports them all. A state with bad
// properties is kept with what could be read, while a transition with any fault is dropped.
// Returns true only if there were no faults.
bool Animator::Parse(const json& doc, const std::string& origin, Controller& out) {
    std::vector<std::string> faults;
    if (!doc.is_object()) {
        Log::Error(origin + ": expected {\"states\": {...}, \"transitions\": [...]}");
        return false;
    }
    for (auto& [key, v] : doc.items())
        if (key != "default" && key != "parameters" && key != "states" && key != "transitions")
            faults.push_back(origin + ": unknown property \"" + key + "\"");

    // States must be read first: the default and the transitions below are checked against
    // `out.states`.
    if (doc.contains("states")) {
        const json& states = doc["states"];
        if (!states.is_object()) faults.push_back(origin + ": states: expected {\"Name\": {...}}");
        else
            for (auto& [name, desc] : states.items()) {
                std::string where = origin + ": states." + name;
                if (!desc.is_object()) {
                    faults.push_back(where + ": expected {...}");
                    continue;
                }
                State s;
                // The nested camera block is taken out of a copy so that this reader handles only
                // the flat properties; the block gets its own reader, with its own path in
                // messages, further down.
                json plain = desc;
                plain.erase("camera");
                PropReader r(plain, where, nullptr);
                r.Read("frames", s.frames);
                r.Read("fps", s.fps);
                r.Read("loop", s.loop);
                r.Read("speed", s.speed);
                r.Read("speedParam", s.speedParam);
                r.Read("length", s.length);
                // Presence is recorded apart from the value, so a state without "alpha" leaves the
                // sprite's alpha alone.
                if (r.Has("alpha")) {
                    s.hasAlpha = true;
                    r.Read("alpha", s.alpha);
                }
                if (s.fps <= 0) {
                    r.Fail("fps", "must be above 0");
                    // Frame states divide by fps to get their length, so a value of 0 or below
                    // must not remain in the state.
                    s.fps = 10;
                }
                for (auto& f : r.Finish()) faults.push_back(f);
                if (desc.contains("camera")) {
                    PropReader c(desc["camera"], where + ".camera", nullptr);
                    CameraMove& m = s.camera;
                    s.hasCamera = true;
                    if (!desc["camera"].is_object()) c.Fail("camera", "expected {...}");
                    // Position and view size are each optional: one that is absent keeps the value
                    // the camera had when the state was entered.
                    m.hasPosition = c.Has("position");
                    c.Read("position", m.position);
                    m.hasViewSize = c.Has("viewSize");
                    c.Read("viewSize", m.viewSize);
                    c.Read("follow", m.follow);
                    c.Read("blend", m.blend);
                    std::string ease;
                    c.Read("ease", ease);
                    if (!ease.empty() && !ParseEase(ease, m.ease)) c.Fail("ease", "unknown curve \"" + ease + "\"");
                    for (auto& f : c.Finish()) faults.push_back(f);
                }
                out.states[name] = std::move(s);
            }
    }

    if (doc.contains("parameters")) {
        const json& ps = doc["parameters"];
        if (!ps.is_object()) faults.push_back(origin + ": parameters: expected {\"name\": value}");
        else
            for (auto& [name, v] : ps.items()) {
                float f = 0;
                // The JSON type of the value decides which map the parameter goes into.
                if (v.is_boolean()) out.bools[name] = v.get<bool>();
                else if (JsonFloat(v, f)) out.floats[name] = f;
                else faults.push_back(origin + ": parameters." + name + ": expected true, false or a number in range");
            }
    }

    if (doc.contains("default")) {
        if (!doc["default"].is_string()) faults.push_back(origin + ": default: expected a state name");
        else {
            out.defaultState = doc["default"].get<std::string>();
            if (!out.states.count(out.defaultState)) {
                faults.push_back(origin + ": default: no state \"" + out.defaultState + "\"");
                // Cleared so that Awake and LoadController, which enter any non-empty default,
                // never enter an unknown state.
                out.defaultState.clear();
            }
        }
    }

    if (doc.contains("transitions")) {
        const json& ts = doc["transitions"];
        if (!ts.is_array()) faults.push_back(origin + ": transitions: expected a list");
        else
            for (size_t i = 0; i < ts.size(); ++i) {
                std::string where = origin + ": transitions[" + std::to_string(i) + "]";
                const json& d = ts[i];
                if (!d.is_object()) {
                    faults.push_back(where + ": expected {\"from\", \"to\", \"when\"}");
                    continue;
                }
                Transition t;
                bool ok = true;
                // Each fault also marks this transition as bad. Checking goes on to report its
                // other faults, but it isn't added at the end.
                auto fail = [&](const std::string& m) {
                    faults.push_back(where + m);
                    ok = false;
                };
                for (auto& [key, v] : d.items())
                    if (key != "from" && key != "to" && key != "when" && key != "exitTime")
                        fail(": unknown property \"" + key + "\"");
                // A missing "from" and "Any" both leave `t.from` empty, which is what marks an
                // any-state transition from here on.
                if (d.contains("from")) {
                    if (!d["from"].is_string()) fail(".from: expected a state name or \"Any\"");
                    else if (d["from"] != ANY_STATE) {
                        t.from = d["from"].get<std::string>();
                        if (!out.states.count(t.from)) fail(".from: no state \"" + t.from + "\"");
                    }
                }
                if (!d.contains("to") || !d["to"].is_string()) fail(".to: expected a state name");
                else {
                    t.to = d["to"].get<std::string>();
                    if (!out.states.count(t.to)) fail(".to: no state \"" + t.to + "\"");
                }
                if (d.contains("exitTime")) {
                    if (!JsonFloat(d["exitTime"], t.exitTime)) fail(".exitTime: expected a number in range");
                }
                if (d.contains("when")) {
                    const json& w = d["when"];
                    if (!w.is_array()) fail(".when: expected a list of conditions");
                    else
                        for (size_t k = 0; k < w.size(); ++k) {
                            const json& c = w[k];
                            std::string cw = ".when[" + std::to_string(k) + "]";
                            // The number of elements picks the kind: ["jump"] is a trigger,
                            // ["grounded", true] a flag test and ["speed", ">", 0.1] a comparison.
                            if (!c.is_array() || c.empty() || c.size() > 3 || !c[0].is_string()) {
                                fail(cw + ": expected [name], [name, true] or [name, \">\", number]");
                                continue;
                            }
                            Condition cond;
                            cond.param = c[0].get<std::string>();
                            if (c.size() == 1) {
                                cond.kind = Condition::Trigger;
                            } else if (c.size() == 2) {
                                cond.kind = Condition::BoolIs;
                                if (!ParseBoolValue(c[1], cond.flag)) {
                                    fail(cw + ": expected true or false");
                                    continue;
                                }
                            } else {
                                static const std::pair<const char*, Condition::Kind> OPS[] = {
                                    {">", Condition::Greater},    {"<", Condition::Less},   {">=", Condition::GreaterEqual},
                                    {"<=", Condition::LessEqual}, {"==", Condition::Equal}, {"!=", Condition::NotEqual}};
                                bool known = false;
                                for (auto& [text, kind] : OPS)
                                    if (c[1].is_string() && c[1] == text) {
                                        cond.kind = kind;
                                        known = true;
                                    }
                                // Reached with a non-string or unknown operator as well, since
                                // neither matches an entry of the table.
                                if (!known || !JsonFloat(c[2], cond.value)) {
                                    fail(cw + ": expected [name, \">\" | \"<\" | \">=\" | \"<=\" | \"==\" | \"!=\", number]");
                                    continue;
                                }
                            }
                            t.when.push_back(cond);
                        }
                }
                // Without conditions or an exit time the transition would hold at once. An exit
                // time of 1 makes it wait for the state to play through: 6 frames at 12 fps leave
                // after 0.5 s at speed 1.
                if (t.when.empty() && t.exitTime < 0) t.exitTime = 1;
                if (ok) out.transitions.push_back(std::move(t));
            }
    }
    // Which transitions each frame tests, in file order ("from" names a
    // known state: checked above).
    for (size_t i = 0; i < out.transitions.size(); ++i) {
        const Transition& t = out.transitions[i];
        // Stores indices into `transitions`, which is complete by now. With Any→Hit, Idle→Run and
        // Idle→Jump, anyTransitions is {0} and Idle's outgoing is {1, 2}. Order matters, because
        // LateUpdate takes the first that holds.
        if (t.from.empty()) out.anyTransitions.push_back(i);
        else out.states[t.from].outgoing.push_back(i);
    }
    LogAll(faults);
    return faults.empty();
}

// --------------------------------------------------------------- parameters

void Animator::SetBool(const std::string& name, bool value) { bools[name] = value; }
void Animator::SetFloat(const std::string& name, float value) { floats[name] = value; }
// Triggers form a set: setting one twice before it is used counts once. It stays set until a
// transition that tests it is taken or ResetTrigger is called.
void Animator::SetTrigger(const std::string& name) { triggers.insert(name); }
void Animator::ResetTrigger(const std::string& name) { triggers.erase(name); }

// An unknown parameter reads as false, and as 0 in GetFloat; neither lookup adds it to the map.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

bool Animator::GetTrigger(const std::string& name) const { return triggers.count(name) > 0; }

// ------------------------------------------------------------------- states

bool Animator::HasState(const std::string& state) const { return controller && controller->states.count(state) > 0; }

const Animator::State* Animator::CurrentStatePtr() const {
    // Looked up once per state entered (and controller), not on every ask.
    if (resolvedFor == controller.get() && resolvedFor) return resolved;
    // Recorded before the search so that a failed lookup is remembered too. With no controller the
    // search part is skipped and the result is null.
    resolvedFor = controller.get();
    resolved = nullptr;
    if (controller && !current.empty()) {
        auto it = controller->states.find(current);
        if (it != controller->states.end()) resolved = &it->second;
    }
    return resolved;
}

// An explicit length wins, then frame count over fps, then the camera blend time; 0 means the
// state has no duration. Speed isn't included, because it already scales stateTime.
float Animator::CurrentStateLength() const {
    const State* s = CurrentStatePtr();
    if (!s) return 0;
    if (s->length > 0) return s->length;
    if (!s->frames.empty()) return static_cast<float>(s->frames.size()) / s->fps;
    if (s->hasCamera) return s->camera.blend;
    return 0;
}

// Not clamped: a state of 0.5 s at stateTime 1.25 gives 2.5, so an exitTime of 2 waits for two
// loops. A state without a duration counts as finished.
float Animator::NormalizedTime() const {
    float len = CurrentStateLength();
    return len > 0 ? stateTime / len : 1.0f;
}

const std::string* Animator::FrameOf(const State& s) const {
    if (s.frames.empty()) return nullptr;
    int n = static_cast<int>(s.frames.size());
    // The small addition keeps rounding from showing the previous frame: a product of 2.99999 that
    // should be 3 still selects frame 3.
    int i = static_cast<int>(std::floor(stateTime * s.fps + 1e-4f));
    // The double modulo handles negative time from a negative speed: with 4 frames, index -1
    // becomes 3. A state that doesn't loop holds its first or last frame instead.
    if (s.loop) i = ((i % n) + n) % n;
    else i = std::clamp(i, 0, n - 1);
    return &s.frames[i];
}

std::string Animator::CurrentFrame() const {
    const State* s = CurrentStatePtr();
    const std::string* frame = s ? FrameOf(*s) : nullptr;
    return frame ? *frame : std::string();
}

// Playing the current state again restarts it from time 0. An unknown name only logs a warning and
// the current state goes on.
void Animator::Play(const std::string& state) {
    if (!HasState(state)) {
        Log::Warning("Animator on " + (OwnerPtr() ? Owner().name : std::string("?")) + ": no state \"" + state + "\"");
        return;
    }
    Enter(state);
}

void Animator::Enter(const std::string& state) {
    // `state` may be a reference to `current` itself, in which case there is nothing to copy.
    if (&state != &current) current = state;
    // The cache is keyed by controller only, so a change of state within the same controller has
    // to invalidate it by hand.
    resolvedFor = nullptr;
    stateTime = 0;
    followTarget.Reset();
    cameraSettled = false;
    const State* s = CurrentStatePtr();
    if (s && s->hasCamera) {
        if (Camera* cam = TargetCamera()) {
            // The blend runs from where the camera is at this moment, so a state entered in the
            // middle of another move starts without a jump.
            cameraFrom = cam->Owner().Position().xy();
            cameraSizeFrom = cam->viewSize;
        }
        if (!s->camera.follow.empty()) {
            // The object is looked up by name once per entry. If it isn't found, the move uses the
            // state's position or stays where it began.
            followTarget = Scenes().Active().FindObject(s->camera.follow);
            if (!followTarget) Log::Warning("Animator state \"" + state + "\": no object \"" + s->camera.follow + "\" to follow");
        }
    }
    // Shows the first frame right away rather than at the next LateUpdate.
    Apply();
}

// Leaves a state alone that was already entered, for example by Play.
void Animator::Awake() {
    if (current.empty() && controller && !controller->defaultState.empty()) Enter(controller->defaultState);
}

void Animator::BindParameters() {
    // Map nodes stay where they are until the maps are replaced (a new
    // controller), so each condition keeps pointers to its values. A missing
    // parameter is added with the value a lookup would report for it.
    bound.clear();
    boundStart.clear();
    for (const Transition& t : controller->transitions) {
        // Conditions of all transitions lie in one flat array, and this is where each transition's
        // part begins: 2, 0 and 1 conditions give starts 0, 2 and 2.
        boundStart.push_back(bound.size());
        // Both maps get an entry for each name, whatever the kind of the condition, so Holds can
        // read either pointer without a null test.
        for (const Condition& c : t.when) bound.push_back({&bools[c.param], &floats[c.param]});
    }
    boundFor = controller.get();
}

// All conditions must hold, and the exit time if there is one. Needs the bindings of the current
// controller, which LateUpdate makes sure of before calling.
bool Animator::Holds(size_t index) const {
    const Transition& t = controller->transitions[index];
    // A negative exitTime means none. The tolerance lets a time that rounding left just short of
    // the mark pass in this frame.
    if (t.exitTime >= 0 && NormalizedTime() < t.exitTime - 1e-5f) return false;
    const BoundParameter* values = bound.data() + boundStart[index];  // none for a transition without conditions
    for (size_t k = 0; k < t.when.size(); ++k) {
        const Condition& c = t.when[k];
        if (c.kind == Condition::Trigger) {
            // A one-element condition also accepts a bool parameter of that name that is true, not
            // only a set trigger.
            if (!*values[k].flag && !GetTrigger(c.param)) return false;
            continue;
        }
        if (c.kind == Condition::BoolIs) {
            if (*values[k].flag != c.flag) return false;
            continue;
        }
        // The comparisons read the parameter as a number.
        const float v = *values[k].number;
        // The tests are written as negated conditions so that a NaN parameter fails every
        // comparison except "!=".
        switch (c.kind) {
            case Condition::Trigger:
            case Condition::BoolIs: break;
            case Condition::Greater:
                if (!(v > c.value)) return false;
                break;
            case Condition::Less:
                if (!(v < c.value)) return false;
                break;
            case Condition::GreaterEqual:
                if (!(v >= c.value)) return false;
                break;
            case Condition::LessEqual:
                if (!(v <= c.value)) return false;
                break;
            case Condition::Equal:
                if (!(v == c.value)) return false;
                break;
            case Condition::NotEqual:
                if (!(v != c.value)) return false;
                break;
        }
    }
    return true;
}

// Time advances first, so exit times are judged with this frame included. At most one transition
// is taken per call; a chain of states needs one call for each step.
void Animator::LateUpdate() {
    if (!controller) return;
    const Time& clock = CurrentTime();
    float dt = unscaled ? clock.unscaledDeltaTime : clock.frameDeltaTime;
    if (const State* s = CurrentStatePtr()) {
        float speed = s->speed * (s->speedParam.empty() ? 1.0f : GetFloat(s->speedParam));
        stateTime += dt * speed;
        // Stops a state played backwards at its start. Otherwise time would pile up below 0 and a
        // return to forward speed would show nothing until it was made up.
        if (!s->loop) stateTime = std::max(stateTime, 0.0f);
    }
    if (boundFor != controller.get()) BindParameters();
    // "Any" transitions first, then those of the current state.
    const Transition* taken = nullptr;
    for (size_t i : controller->anyTransitions) {
        const Transition& t = controller->transitions[i];
        // Without this, an any-state transition such as "speed > 1" to Run would enter Run again
        // each frame and hold it at time 0. One with a trigger may restart its own state, since
        // taking it uses the trigger up.
        if (t.to == current &&
            std::none_of(t.when.begin(), t.when.end(), [](const Condition& c) { return c.kind == Condition::Trigger; }))
            continue;
        if (Holds(i)) {
            taken = &t;
            break;
        }
    }
    // Reached only if no any-state transition was taken, so those have priority over the state's
    // own.
    if (const State* s = CurrentStatePtr(); s && !taken)
        for (size_t i : s->outgoing)
            if (Holds(i)) {
                taken = &controller->transitions[i];
                break;
            }
    if (taken) {
        // Only the triggers of the transition taken are used up; others stay set for later frames.
        // A bool that satisfied such a condition isn't changed.
        for (const Condition& c : taken->when)
            if (c.kind == Condition::Trigger) triggers.erase(c.param);
        Enter(taken->to);
    } else {
        Apply();
    }
}

// ------------------------------------------------------------------ targets

Sprite* Animator::TargetSprite() {
    if (!sprite && !spriteSearched && OwnerPtr()) {
        // Set before the search so that it runs at most once, even when it finds nothing;
        // otherwise a missing sprite would cost a search in each frame.
        spriteSearched = true;
        Sprite* s = Owner().GetComponent<Sprite>();
        if (!s) s = Owner().GetComponentInChildren<Sprite>(true);
        sprite = s;
    }
    return sprite.Get();
}

// A configured camera comes first, then one on the owner, then the main camera. The result isn't
// stored, so a change of main camera is picked up at the next call.
Camera* Animator::TargetCamera() {
    if (camera) return camera.Get();
    if (OwnerPtr())
        if (Camera* c = Owner().GetComponent<Camera>()) return c;
    return Camera::Main();
}

// Writes the state at the current stateTime without advancing it, so Enter and LateUpdate can both
// call it.
void Animator::Apply() {
    const State* s = CurrentStatePtr();
    if (!s) return;
    if (!s->frames.empty() || s->hasAlpha)
        if (Sprite* sp = TargetSprite()) {
            // The image is assigned only when the frame differs, which spares a string copy in the
            // frames between changes.
            if (const std::string* frame = FrameOf(*s); frame && sp->image != *frame) sp->image = *frame;
            if (s->hasAlpha) {
                float len = CurrentStateLength();
                // Clamped even for looping states: the fade runs once, from alpha.x to alpha.y,
                // and then stays at the end. A state without a duration goes straight to alpha.y.
                float t = len > 0 ? std::clamp(stateTime / len, 0.0f, 1.0f) : 1.0f;
                sp->color.a = Mix(s->alpha.x, s->alpha.y, t, t >= 1);
            }
        }
    // A finished move without a target lets go of the camera, so other code
    // (a shake of its position) can move it.
    if (s->hasCamera && !cameraSettled)
        if (Camera* cam = TargetCamera()) {
            const CameraMove& m = s->camera;
            // The blend has its own duration, apart from the state's length: with a blend of 2 s,
            // stateTime 0.5 gives 0.25 before the curve is applied. A blend of 0 lands at once.
            float t = m.blend > 0 ? std::clamp(stateTime / m.blend, 0.0f, 1.0f) : 1.0f;
            // Marked before the writes below, so this last pass still puts the camera exactly on
            // its goal. A state that names an object to follow is never marked and keeps tracking
            // it.
            if (t >= 1 && m.follow.empty()) cameraSettled = true;
            float e = Evaluate(m.ease, t);
            Vec2 to = cameraFrom;
            if (followTarget) to = followTarget->Position().xy();
            else if (m.hasPosition) to = m.position;
            Vec2 size = m.hasViewSize ? m.viewSize : cameraSizeFrom;
            SceneObject& o = cam->Owner();
            Vec3 p = o.Position();
            bool done = t >= 1;
            // z is written back as it was, so the move changes only the camera's place in the
            // plane.
            o.SetPosition({Mix(cameraFrom.x, to.x, e, done), Mix(cameraFrom.y, to.y, e, done), p.z});
            cam->viewSize = {Mix(cameraSizeFrom.x, size.x, e, done), Mix(cameraSizeFrom.y, size.y, e, done)};
        }
}

}  // namespace engine
