#pragma once
// Tweens: value animations over a duration, shaped by the standard (Robert
// Penner) ease curves. Positions, scales, rotations, colours and plain numbers
// glide from where they are to where they should be; punch and shake wobble a
// value around its rest value and put it back exactly.
//
// Timing. The runtime calls TweenSystem::Update once per frame, after the
// timed routines. A tween created during a frame first advances in that
// frame's Update (one created by a completion callback, in the next one).
// Delays and durations are seconds of scaled time, or of real time for
// unscaled tweens, so a pause (time scale 0) freezes every scaled tween.
//
// Start and end. A tween reads its start value from the getter when it starts
// running (after its delay), so it always starts from the property's current
// value. When it completes, the setter receives exactly the end value (blocks
// land exactly on the grid), then the completion callback runs.
//
// Lifetime. Every tween has a target object; a tween whose target is gone is
// dropped silently, without calling its setter or its callback. Callbacks may
// create and kill tweens freely, even during Update.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The curve of a tween that was given none.
constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// The curve at t in 0..1 (clamped): exactly 0 at 0 and exactly 1 at 1. Back
// and elastic curves leave 0..1 in between.
float Evaluate(Ease ease, float t);
// The elastic curves with Penner's amplitude and period: an amplitude below 1
// counts as 1 (the standard curve); period 0 picks the standard period (0.3,
// or 0.45 for InOutElastic). Other curves ignore both.
float Evaluate(Ease ease, float t, float amplitude, float period);
// Names as in data files: "Linear", "OutBack", "InOutSine", ... (exact case).
bool ParseEase(const std::string& name, Ease& out);
const char* EaseName(Ease ease);

enum class LoopKind {
    Restart,  // each loop starts again from the start value
    Yoyo,     // every other loop plays backwards
};

enum class RotateMode {
    Shortest,  // turn the short way round to the end angle (at most 180 degrees)
    Full,      // turn through every degree between start and end (720 = two turns)
};

struct TweenState;
class TweenTrack;

// Handle to a running tween. Cheap to copy; once the tween has finished or
// was killed the handle answers "gone" and every call on it does nothing.
// Settings take effect when called right after creation (before the tween's
// first Update); delay and loops cannot change once the tween has started.
class Tween {
public:
    Tween() = default;

    Tween SetEase(Ease ease);
    // Amplitude and period shape the elastic curves (see Evaluate).
    Tween SetEase(Ease ease, float amplitude, float period = 0);
    // Seconds (of the tween's own clock) before it starts and reads its start value.
    Tween SetDelay(float seconds);
    // Real time instead of scaled time: runs while the game is frozen.
    Tween SetUnscaled(bool unscaled = true);
    // Runs once, after the end value was set. Replaces an earlier callback.
    Tween OnComplete(std::function<void()> callback);
    // `count` plays in all (1 = once); -1 loops until killed.
    Tween SetLoops(int count, LoopKind kind = LoopKind::Restart);

    // complete: jump to the end value and run the completion callback.
    void Kill(bool complete = false);
    bool IsActive() const;

private:
    friend class TweenSystem;
    explicit Tween(std::weak_ptr<TweenState> s) : state(std::move(s)) {}
    std::shared_ptr<TweenState> Live() const;
    std::weak_ptr<TweenState> state;
};

// Owns all running tweens.
class TweenSystem {
public:
    TweenSystem();
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // A tween of any property of `target`, for T = float, Vec2, Vec3, Color
    // (T is taken from `end`: pass 1.0f, not 1).
    template <class T>
    Tween To(Object& target, std::type_identity_t<std::function<T()>> get,
             std::type_identity_t<std::function<void(const T&)>> set, T end, float duration);
    // `from` to `to`, handing each value to `set`; ends with `owner`.
    Tween Value(Object& owner, float from, float to, float duration, std::function<void(float)> set);

    // Scene object conveniences. Move* work in world space, LocalMove and
    // Scale on the local transform, Rotate on the local z angle in degrees.
    Tween Move(SceneObject& obj, Vec3 worldEnd, float duration);
    Tween MoveX(SceneObject& obj, float worldX, float duration);
    Tween MoveY(SceneObject& obj, float worldY, float duration);
    Tween LocalMove(SceneObject& obj, Vec3 localEnd, float duration);
    Tween Scale(SceneObject& obj, Vec3 end, float duration);
    Tween Rotate(SceneObject& obj, float endDegrees, float duration, RotateMode mode = RotateMode::Shortest);

    // Punch: swings the value to rest + punch, then back and forth past the
    // rest value with shrinking swings, ending exactly on it. `vibrato` is
    // swings per second, `elasticity` (0..1) how far the swings go back past
    // the rest value. The ease shapes each swing.
    Tween Punch(Object& target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 punch, float duration,
                int vibrato = 10, float elasticity = 1);
    Tween PunchScale(SceneObject& obj, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);

    // Shake: jumps the value around its rest value in the x/y plane, `strength`
    // far at first (fading to nothing when fadeOut), and ends exactly on it.
    // `vibrato` is jumps per second; `randomness` (degrees, 0..180) how far each
    // jump's direction strays from straight back. The same seed gives the same
    // shake.
    static constexpr uint32_t DEFAULT_SHAKE_SEED = 1;
    Tween Shake(Object& target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, float duration, float strength,
                int vibrato = 10, uint32_t seed = DEFAULT_SHAKE_SEED, float randomness = 90, bool fadeOut = true);
    // Shakes the local position.
    Tween ShakePosition(SceneObject& obj, float duration, float strength, int vibrato = 10, uint32_t seed = DEFAULT_SHAKE_SEED,
                        float randomness = 90, bool fadeOut = true);

    // Advances every tween by one frame: scaled tweens by scaledDelta, unscaled
    // ones by unscaledDelta (seconds).
    void Update(float scaledDelta, float unscaledDelta);
    // Kills the tweens of `target`; complete: each jumps to its end value and
    // runs its completion callback. Returns how many were killed.
    int Kill(const Object& target, bool complete = false);
    // Kills every tween without callbacks (a scene load).
    void KillAll();
    // Tweens still running or waiting for their delay.
    size_t Count() const;

private:
    Tween Add(Object& target, std::unique_ptr<TweenTrack> track, float duration);
    void Purge();

    std::vector<std::shared_ptr<TweenState>> running;
    std::vector<std::shared_ptr<TweenState>> added;  // join at the start of the next Update
    bool updating = false;
};

// The tweens of the running engine (defined by the runtime).
TweenSystem& Tweens();

}  // namespace engine
