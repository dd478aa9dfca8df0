/*
 * Changes properties over time. The factories, such as Move and Shake, build a track that reads
 * and writes the property through callbacks, and Add wraps it in a shared TweenState and queues
 * it. Update takes queued tweens into the running list and steps each with Advance, which applies
 * the eased value and ends in Complete. Handles refer to the state weakly, so calls on a finished
 * tween do nothing. Killing sets a dead flag, and entries leave the running list only when Update
 * is not looping over it.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <random>

#include <tweeny/easing.h>

#include "engine/core/SceneObject.h"

namespace engine {

// ---------------------------------------------------------------- ease curves

namespace {

struct EaseNameEntry {
    Ease ease;
    const char* name;
};

// Serves both ParseEase and EaseName. A new ease needs a row here and a case in Curve; without the
// row its name does not parse and it prints as "?".
constexpr EaseNameEntry EASE_NAMES[] = {
    {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},           {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},       {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},         {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},   {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},       {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},           {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},     {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},         {Ease::InOutCirc, "InOutCirc"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
};

// NOTE: the elastic curves are written here instead of taken from tweeny:
// tweeny's snap to the end value for t >= 0.999 (InElastic jumps from about
// 0.993 to 1 in the last thousandth) and fix amplitude and period. These are
// Penner's formulas, in double precision.
double Elastic(Ease ease, double t, double amplitude, double period) {
    constexpr double TWO_PI = 2 * std::numbers::pi;
    const bool inOut = ease == Ease::InOutElastic;
    // A period of 0 or less picks the default: 0.3, or 0.45 for the in-out curve.
    double p = period > 0 ? period : (inOut ? 0.3 * 1.5 : 0.3);
    double a = amplitude;
    double s;
    // asin(1 / a) exists only for a of 1 or more, so smaller amplitudes are raised to 1. There
    // asin gives a quarter turn, which is why s is p / 4.
    if (a < 1) {
        a = 1;
        s = p / 4;
    } else {
        // Shifts the sine so that the curve meets its end value. With a = 2, asin(0.5) is a
        // twelfth of a turn, so s = p / 12, and a times the sine of that angle is 1 again.
        s = p / TWO_PI * std::asin(1 / a);
    }
    if (ease == Ease::InElastic) {
        t -= 1;
        return -(a * std::pow(2.0, 10 * t) * std::sin((t - s) * TWO_PI / p));
    }
    if (ease == Ease::OutElastic) return a * std::pow(2.0, -10 * t) * std::sin((t - s) * TWO_PI / p) + 1;
    // Maps 0..1 to -1..1: the swing grows in the first half and dies down in the second. Both
    // halves give 0.5 where they meet.
    t = t * 2 - 1;
    if (t < 0) return -0.5 * (a * std::pow(2.0, 10 * t) * std::sin((t - s) * TWO_PI / p));
    return a * std::pow(2.0, -10 * t) * std::sin((t - s) * TWO_PI / p) * 0.5 + 1;
}

float Curve(Ease ease, float t, float amplitude, float period) {
    using E = tweeny::easing;
    constexpr float B = 0, C = 1;  // start and end of the unit curve
    switch (ease) {
        case Ease::Linear: return E::linear.run(t, B, C);
        case Ease::InSine: return E::sinusoidalIn.run(t, B, C);
        case Ease::OutSine: return E::sinusoidalOut.run(t, B, C);
        case Ease::InOutSine: return E::sinusoidalInOut.run(t, B, C);
        case Ease::InQuad: return E::quadraticIn.run(t, B, C);
        case Ease::OutQuad: return E::quadraticOut.run(t, B, C);
        case Ease::InOutQuad: return E::quadraticInOut.run(t, B, C);
        case Ease::InCubic: return E::cubicIn.run(t, B, C);
        case Ease::OutCubic: return E::cubicOut.run(t, B, C);
        case Ease::InOutCubic: return E::cubicInOut.run(t, B, C);
        case Ease::InQuart: return E::quarticIn.run(t, B, C);
        case Ease::OutQuart: return E::quarticOut.run(t, B, C);
        case Ease::InOutQuart: return E::quarticInOut.run(t, B, C);
        case Ease::InQuint: return E::quinticIn.run(t, B, C);
        case Ease::OutQuint: return E::quinticOut.run(t, B, C);
        case Ease::InOutQuint: return E::quinticInOut.run(t, B, C);
        case Ease::InExpo: return E::exponentialIn.run(t, B, C);
        case Ease::OutExpo: return E::exponentialOut.run(t, B, C);
        case Ease::InOutExpo: return E::exponentialInOut.run(t, B, C);
        case Ease::InCirc: return E::circularIn.run(t, B, C);
        case Ease::OutCirc: return E::circularOut.run(t, B, C);
        case Ease::InOutCirc: return E::circularInOut.run(t, B, C);
        case Ease::InBack: return E::backIn.run(t, B, C);
        case Ease::OutBack: return E::backOut.run(t, B, C);
        case Ease::InOutBack: return E::backInOut.run(t, B, C);
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: return static_cast<float>(Elastic(ease, t, amplitude, period));
        // tweeny's bounce-in curves are right only for a start of 0, which is
        // what the unit curve passes.
        case Ease::InBounce: return E::bounceIn.run(t, B, C);
        case Ease::OutBounce: return E::bounceOut.run(t, B, C);
        case Ease::InOutBounce: return E::bounceInOut.run(t, B, C);
    }
    // Reached only by a value without a case above; with asserts off it runs as a linear curve.
    assert(!"unknown ease");
    return t;
}

}  // namespace

float Evaluate(Ease ease, float t) { return Evaluate(ease, t, 1, 0); }

// A NaN progress fails the first test and gives 0. Amplitude and period reach only the elastic
// curves. Between the ends the result may leave 0..1, as the back and elastic curves overshoot.
float Evaluate(Ease ease, float t, float amplitude, float period) {
    // Exact ends: the expo and elastic formulas only approach 0 and 1.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return Curve(ease, t, amplitude, period);
}

// Matches the whole name, case included, and leaves `out` untouched when nothing matches.
bool ParseEase(const std::string& name, Ease& out) {
    for (const auto& e : EASE_NAMES)
        if (name == e.name) {
            out = e.ease;
            return true;
        }
    return false;
}

const char* EaseName(Ease ease) {
    for (const auto& e : EASE_NAMES)
        if (e.ease == ease) return e.name;
    return "?";
}

// ---------------------------------------------------------------- tracks

namespace {
// Carries the ease with its parameters, so that a track can apply it to a progress of its own, as
// OffsetPathTrack does for each segment.
struct EaseCurve {
    Ease ease;
    float amplitude, period;
    float operator()(float t) const { return Evaluate(ease, t, amplitude, period); }
};
}  // namespace

// How one tween reads and writes its property. The system checks that the
// target is alive before every call.
class TweenTrack {
public:
    virtual ~TweenTrack() = default;
    // Reads the start value (when the delay is over).
    virtual void Begin() = 0;
    // progress: 0..1 through one loop, before easing.
    virtual void Apply(float progress, const EaseCurve& ease) = 0;
    // The exact final value: the end, or the start for a yoyo ending backwards.
    virtual void Land(bool atEnd) = 0;
};

namespace {

// One name for the value types that To is instantiated with, so ValueTrack needs no special cases.
// A further type needs an overload here and an instantiation below.
float Mix(float a, float b, float k) { return Lerp(a, b, k); }
Vec2 Mix(Vec2 a, Vec2 b, float k) { return a + (b - a) * k; }
Vec3 Mix(Vec3 a, Vec3 b, float k) { return Lerp(a, b, k); }
Color Mix(Color a, Color b, float k) { return Color::Lerp(a, b, k); }

// Blends from the value found at Begin to a fixed end. Land writes the stored numbers themselves,
// so rounding in the blend cannot leave the property slightly off.
template <class T>
class ValueTrack final : public TweenTrack {
public:
    ValueTrack(std::function<T()> g, std::function<void(const T&)> s, T e) : get(std::move(g)), set(std::move(s)), end(e) {}
    void Begin() override { start = get(); }
    void Apply(float p, const EaseCurve& ease) override { set(Mix(start, end, ease(p))); }
    void Land(bool atEnd) override { set(atEnd ? end : start); }

private:
    std::function<T()> get;
    std::function<void(const T&)> set;
    T start{};
    T end;
};

// Turns by a delta fixed at Begin. From 350 to 10 in Shortest mode, the remainder of -340 is 20:
// Apply runs from 350 towards 370, and Land then writes 10. In any other mode the same tween turns
// back through -340 degrees.
class RotationTrack final : public TweenTrack {
public:
    RotationTrack(std::function<float()> g, std::function<void(const float&)> s, float e, RotateMode m)
        : get(std::move(g)), set(std::move(s)), end(e), mode(m) {}
    void Begin() override {
        start = get();
        // The turn goes the short way, but the tween still lands on `end`
        // itself (the same angle, maybe a whole turn apart as a number).
        delta = mode == RotateMode::Shortest ? std::remainder(end - start, 360.0f) : end - start;
    }
    void Apply(float p, const EaseCurve& ease) override { set(start + delta * ease(p)); }
    void Land(bool atEnd) override { set(atEnd ? end : start); }

private:
    std::function<float()> get;
    std::function<void(const float&)> set;
    float end;
    RotateMode mode;
    float start = 0, delta = 0;
};

// Offsets from the rest value through a row of keyframes, each segment eased
// on its own; the last keyframe is the rest value itself.
class OffsetPathTrack final : public TweenTrack {
public:
    OffsetPathTrack(std::function<Vec3()> g, std::function<void(const Vec3&)> s, std::vector<Vec3> o, std::vector<float> e)
        : get(std::move(g)), set(std::move(s)), offsets(std::move(o)), ends(std::move(e)) {}
    void Begin() override { rest = get(); }
    void Apply(float p, const EaseCurve& ease) override {
        // Finds the segment that holds p, stopping at the last one. With ends 0.25, 0.5, 0.75 and
        // 1, p = 0.6 gives i = 2, from = 0.5 and local = 0.4, so the offset is blended from
        // offsets[1] to offsets[2].
        size_t i = 0;
        while (i + 1 < ends.size() && p > ends[i]) ++i;
        float from = i == 0 ? 0 : ends[i - 1];
        float span = ends[i] - from;
        // A segment without length would divide by zero, so it counts as finished.
        float local = span > 0 ? std::clamp((p - from) / span, 0.0f, 1.0f) : 1.0f;
        // The first segment leaves from the rest value, which is a zero offset.
        Vec3 a = i == 0 ? Vec3{} : offsets[i - 1];
        set(rest + Lerp(a, offsets[i], ease(local)));
    }
    // The path starts and ends at rest, so the direction of the last loop makes no difference.
    void Land(bool) override { set(rest); }

private:
    std::function<Vec3()> get;
    std::function<void(const Vec3&)> set;
    std::vector<Vec3> offsets;
    std::vector<float> ends;  // cumulative fraction of the duration at each keyframe
    Vec3 rest;
};

// Keeps the direction and only ever shortens; a vector already within a maxLength of zero or more
// comes back as it is.
Vec3 ClampLength(Vec3 v, float maxLength) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

// Keyframe times of punch and shake: `count` segments, each longer than the
// one before when `growing` (the motion calms down), as fractions of the whole.
std::vector<float> SegmentEnds(int count, bool growing) {
    // For 4 growing segments the running sums are 0.25, 0.75, 1.5 and 2.5, which divided by 2.5
    // give the ends 0.1, 0.3, 0.6 and 1. The count must be at least 1 for back() to exist, and
    // SwingCount gives 2 or more.
    std::vector<float> ends(count);
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += growing ? float(i + 1) / float(count) : 1.0f;
        ends[i] = sum;
    }
    for (float& e : ends) e /= sum;
    ends.back() = 1;
    return ends;
}

// Treats vibrato as swings per second and drops the fraction: 10 over 0.25 seconds gives 2. The
// minimum of 2 leaves room for one real offset before the final keyframe at rest.
int SwingCount(int vibrato, float duration) { return std::max(2, static_cast<int>(float(vibrato) * duration)); }

// A fixed, library-independent mapping from the generator to [0, 1), so a
// seed gives the same shake on every platform.
float Random01(std::mt19937& rng) { return float(rng() >> 8) * (1.0f / 16777216.0f); }
// Random01 keeps 24 of the generator's 32 bits, which a float holds exactly, so the factor stays
// below 1. Each call uses up one number, so the order of calls is part of what a seed produces.
float RandomRange(std::mt19937& rng, float lo, float hi) { return lo + (hi - lo) * Random01(rng); }

}  // namespace

// ---------------------------------------------------------------- tween state

struct TweenState {
    std::unique_ptr<TweenTrack> track;
    LifeHold life;  // the target's
    // Lets TweenSystem::Kill find the tweens of an object by id.
    uint64_t targetId = 0;

    float duration = 0;
    float delayLeft = 0;  // seconds of the tween's clock
    float loopTime = 0;   // seconds into the current loop
    // Counts finished loops; in a yoyo the even ones run forward and the odd ones backward.
    int64_t loopIndex = 0;
    int loops = 1;  // -1: forever
    LoopKind loopKind = LoopKind::Restart;
    bool unscaled = false;

    Ease ease = DEFAULT_EASE;
    float amplitude = 1, period = 0;
    std::function<void()> onComplete;

    // Set just before the start value is read. From then on SetDelay and SetLoops are ignored.
    bool started = false;
    // Never cleared once set. The state may stay in a list for a while after that, so every walk
    // over the lists has to check it.
    bool dead = false;

    bool TargetAlive() const { return life && life->alive; }
    // A yoyo of 2 loops ends back at the start, one of 3 loops at the end. An endless yoyo has no
    // last loop and counts as forward, so completing it by hand lands on the end value.
    bool EndsForward() const { return loopKind != LoopKind::Yoyo || loops < 0 || (loops - 1) % 2 == 0; }
};

namespace {

// Ends a tween on its exact final value, then runs its callback. The tween is
// dead before any of its code runs, so a callback that kills it again, or
// kills everything, is harmless.
void Complete(TweenState& s) {
    if (s.dead) return;
    s.dead = true;
    if (!s.TargetAlive()) return;
    // A tween can be completed while still waiting. Its start value must be read first, because
    // Land may have to write it back.
    if (!s.started) {
        s.started = true;
        s.track->Begin();
    }
    s.track->Land(s.EndsForward());
    if (s.onComplete) {
        // Moved out of the state, so whatever the callback captured is released when it returns,
        // even if a list or a handle call still holds the state.
        auto callback = std::move(s.onComplete);
        callback();
    }
}

// Moves one tween forward by a step of its own clock, in the order delay, start value, loop count,
// property. The start value is read only after the delay, so a delayed tween sets off from
// wherever the property is by then.
void Advance(TweenState& s, float dt) {
    if (!s.TargetAlive()) {
        s.dead = true;
        return;
    }
    // A negative step counts as no time, so a tween does not run backwards.
    dt = std::max(dt, 0.0f);
    if (s.delayLeft > 0) {
        s.delayLeft -= dt;
        if (s.delayLeft > 0) return;
        // With 0.01 left to wait and a step of 0.03, delayLeft becomes -0.02 and the tween starts
        // with 0.02 seconds already on its clock.
        dt = -s.delayLeft;  // the rest of the frame already counts for the tween
        s.delayLeft = 0;
    }
    if (!s.started) {
        s.started = true;
        s.track->Begin();
        // The getter is outside code and may have killed the tween or destroyed its target.
        if (s.dead || !s.TargetAlive()) return;
    }
    // Also keeps the divisions below from dividing by zero. Such a tween completes on its first
    // step after the delay, whatever its loop count.
    if (s.duration <= 0) {
        Complete(s);
        return;
    }
    s.loopTime += dt;
    if (s.loopTime >= s.duration) {
        // One long step can finish several loops. With a duration of 0.5 and a loopTime of 1.2,
        // done is 2 and 0.2 seconds remain for the loop now running.
        double done = std::floor(double(s.loopTime) / double(s.duration));
        // A loop count of -1 skips this test, so an endless tween ends only by a kill, the loss of
        // its target or a duration of 0.
        if (s.loops >= 0 && double(s.loopIndex) + done >= double(s.loops)) {
            Complete(s);
            return;
        }
        s.loopIndex += static_cast<int64_t>(done);
        // Rounding could leave the rest slightly outside the loop, hence the clamp.
        s.loopTime = std::clamp(float(double(s.loopTime) - done * double(s.duration)), 0.0f, s.duration);
    }
    float p = std::clamp(s.loopTime / s.duration, 0.0f, 1.0f);
    bool forward = s.loopKind != LoopKind::Yoyo || s.loopIndex % 2 == 0;
    // The progress is reversed before easing, so the way back retraces the same curve in the
    // opposite direction.
    s.track->Apply(forward ? p : 1 - p, EaseCurve{s.ease, s.amplitude, s.period});
}

}  // namespace

// ---------------------------------------------------------------- handle

std::shared_ptr<TweenState> Tween::Live() const {
    // The locked pointer keeps the state alive for the length of the caller's work. A dead tween
    // counts as gone even while it is still in a list.
    auto s = state.lock();
    return s && !s->dead ? s : nullptr;
}

Tween Tween::SetEase(Ease ease) { return SetEase(ease, 1, 0); }

Tween Tween::SetEase(Ease ease, float amplitude, float period) {
    if (auto s = Live()) {
        s->ease = ease;
        s->amplitude = amplitude;
        s->period = period;
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) {
    // Replaces an earlier delay instead of adding to it.
    if (auto s = Live(); s && !s->started) s->delayLeft = std::max(seconds, 0.0f);
    return *this;
}

Tween Tween::SetUnscaled(bool unscaled) {
    if (auto s = Live()) s->unscaled = unscaled;
    return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) {
    // Holds one callback; a second call replaces the first.
    if (auto s = Live()) s->onComplete = std::move(callback);
    return *this;
}

Tween Tween::SetLoops(int count, LoopKind kind) {
    if (auto s = Live(); s && !s->started) {
        // Zero loops become one, and any negative count means forever.
        s->loops = count < 0 ? -1 : std::max(count, 1);
        s->loopKind = kind;
    }
    return *this;
}

// Without `complete` the property stays where the last step left it and the callback does not run.
// Only the flag changes here; the system drops the entry in a later purge.
void Tween::Kill(bool complete) {
    auto s = Live();
    if (!s) return;
    if (complete) Complete(*s);
    else s->dead = true;
}

bool Tween::IsActive() const { return Live() != nullptr; }

// ---------------------------------------------------------------- system

TweenSystem::TweenSystem() = default;

TweenSystem::~TweenSystem() {
    // Outstanding handles answer "gone" from here on.
    for (auto& s : running) s->dead = true;
    for (auto& s : added) s->dead = true;
}

// Every factory ends here. The tween does not own its target and holds only its life token and id.
Tween TweenSystem::Add(Object& target, std::unique_ptr<TweenTrack> track, float duration) {
    auto s = std::make_shared<TweenState>();
    s->track = std::move(track);
    s->life = target.Life();
    s->targetId = target.InstanceId();
    s->duration = std::max(duration, 0.0f);
    // Queued rather than started, so the caller can still set delay, loops and ease on the
    // returned handle before the next Update. This also lets a callback create tweens while Update
    // is looping.
    added.push_back(s);
    return Tween(s);
}

// T is deduced from `end` alone, because type_identity_t keeps get and set out of deduction;
// lambdas can therefore be passed for both.
template <class T>
Tween TweenSystem::To(Object& target, std::type_identity_t<std::function<T()>> get,
                      std::type_identity_t<std::function<void(const T&)>> set, T end, float duration) {
    return Add(target, std::make_unique<ValueTrack<T>>(std::move(get), std::move(set), end), duration);
}

// The template's body is in this source file, so other files can link only against the types
// listed here.
template Tween TweenSystem::To<float>(Object&, std::function<float()>, std::function<void(const float&)>, float, float);
template Tween TweenSystem::To<Vec2>(Object&, std::function<Vec2()>, std::function<void(const Vec2&)>, Vec2, float);
template Tween TweenSystem::To<Vec3>(Object&, std::function<Vec3()>, std::function<void(const Vec3&)>, Vec3, float);
template Tween TweenSystem::To<Color>(Object&, std::function<Color()>, std::function<void(const Color&)>, Color, float);

// Not tied to a property: the start is the constant `from`, and the owner only decides how long
// the tween may live.
Tween TweenSystem::Value(Object& owner, float from, float to, float duration, std::function<void(float)> set) {
    return To<float>(
        owner, [from] { return from; }, [set = std::move(set)](const float& v) { set(v); }, to, duration);
}

// The lambdas hold a plain reference to the object, which relies on the life check made before the
// track is called. Each step goes through SetPosition, so the goal stays a world position even if
// the parent moves.
Tween TweenSystem::Move(SceneObject& obj, Vec3 worldEnd, float duration) {
    return To<Vec3>(
        obj, [&obj] { return obj.Position(); }, [&obj](const Vec3& p) { obj.SetPosition(p); }, worldEnd, duration);
}

Tween TweenSystem::MoveX(SceneObject& obj, float worldX, float duration) {
    return To<float>(
        obj, [&obj] { return obj.Position().x; },
        [&obj](const float& x) {
            // Reads the current position at each step and replaces x only, so a MoveY on the same
            // object can run alongside.
            Vec3 p = obj.Position();
            p.x = x;
            obj.SetPosition(p);
        },
        worldX, duration);
}

Tween TweenSystem::MoveY(SceneObject& obj, float worldY, float duration) {
    return To<float>(
        obj, [&obj] { return obj.Position().y; },
        [&obj](const float& y) {
            Vec3 p = obj.Position();
            p.y = y;
            obj.SetPosition(p);
        },
        worldY, duration);
}

Tween TweenSystem::LocalMove(SceneObject& obj, Vec3 localEnd, float duration) {
    return To<Vec3>(
        obj, [&obj] { return obj.LocalPosition(); }, [&obj](const Vec3& p) { obj.SetLocalPosition(p); }, localEnd, duration);
}

Tween TweenSystem::Scale(SceneObject& obj, Vec3 end, float duration) {
    return To<Vec3>(
        obj, [&obj] { return obj.LocalScale(); }, [&obj](const Vec3& s) { obj.SetLocalScale(s); }, end, duration);
}

// Works on the local rotation, so endDegrees is relative to the parent.
Tween TweenSystem::Rotate(SceneObject& obj, float endDegrees, float duration, RotateMode mode) {
    return Add(obj,
               std::make_unique<RotationTrack>([&obj] { return obj.LocalRotation(); },
                                               [&obj](const float& r) { obj.SetLocalRotation(r); }, endDegrees, mode),
               duration);
}

Tween TweenSystem::Punch(Object& target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 punch,
                         float duration, int vibrato, float elasticity) {
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    const int count = SwingCount(vibrato, duration);
    float strength = std::sqrt(punch.x * punch.x + punch.y * punch.y + punch.z * punch.z);
    const float decay = strength / float(count);
    std::vector<Vec3> offsets(count);
    // Swings to alternate sides of rest with falling strength. For a punch of length 10, a count
    // of 4 and an elasticity of 0.5, the offsets are 10, -3.75 and 5 along the punch. The last
    // entry is skipped and stays zero, which brings the property back to rest.
    for (int i = 0; i < count - 1; ++i) {
        if (i == 0) offsets[i] = punch;
        else if (i % 2 == 1) offsets[i] = ClampLength(punch, strength * elasticity) * -1.0f;
        else offsets[i] = ClampLength(punch, strength);
        strength -= decay;
    }
    return Add(target,
               std::make_unique<OffsetPathTrack>(std::move(get), std::move(set), std::move(offsets), SegmentEnds(count, true)),
               duration);
}

Tween TweenSystem::PunchScale(SceneObject& obj, Vec3 punch, float duration, int vibrato, float elasticity) {
    return Punch(
        obj, [&obj] { return obj.LocalScale(); }, [&obj](const Vec3& s) { obj.SetLocalScale(s); }, punch, duration, vibrato,
        elasticity);
}

Tween TweenSystem::Shake(Object& target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, float duration,
                         float strength, int vibrato, uint32_t seed, float randomness, bool fadeOut) {
    constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    // The generator is local, so the same seed and arguments give the same shake, whatever else is
    // running.
    std::mt19937 rng(seed);
    const int count = SwingCount(vibrato, duration);
    const float decay = strength / float(count);
    float magnitude = strength;
    float angle = RandomRange(rng, 0, 360);
    std::vector<Vec3> offsets(count);
    // With a strength of 1, a count of 4 and fadeOut, the offsets have lengths 1, 0.75 and 0.5,
    // and the last entry stays zero. A randomness of 0 turns each jump by exactly 180 degrees, so
    // the shake stays on one line.
    for (int i = 0; i < count - 1; ++i) {
        // Each jump heads roughly back the way the last one came.
        if (i > 0) angle = angle - 180 + RandomRange(rng, -randomness, randomness);
        offsets[i] = {magnitude * std::cos(angle * DEG), magnitude * std::sin(angle * DEG), 0};
        if (fadeOut) magnitude -= decay;
    }
    return Add(target,
               std::make_unique<OffsetPathTrack>(std::move(get), std::move(set), std::move(offsets), SegmentEnds(count, fadeOut)),
               duration);
}

// Acts on the local position, so the object still follows a moving parent. The rest position is
// read once at the start and written back at the end, which overrides other changes made to the
// local position meanwhile.
Tween TweenSystem::ShakePosition(SceneObject& obj, float duration, float strength, int vibrato, uint32_t seed, float randomness,
                                 bool fadeOut) {
    return Shake(
        obj, [&obj] { return obj.LocalPosition(); }, [&obj](const Vec3& p) { obj.SetLocalPosition(p); }, duration, strength,
        vibrato, seed, randomness, fadeOut);
}

void TweenSystem::Update(float scaledDelta, float unscaledDelta) {
    assert(!updating && "TweenSystem::Update called from a tween callback");
    // With asserts off a nested call is ignored, since it would change `running` under the outer
    // loop.
    if (updating) return;
    updating = true;
    running.insert(running.end(), added.begin(), added.end());
    added.clear();
    // Index loop over the tweens present now: callbacks add to `added` and
    // only mark killed tweens dead, so `running` does not change underneath.
    const size_t n = running.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy of the pointer, so the state outlives whatever its own callbacks do.
        std::shared_ptr<TweenState> s = running[i];
        if (!s->dead) Advance(*s, s->unscaled ? unscaledDelta : scaledDelta);
    }
    updating = false;
    Purge();
}

int TweenSystem::Kill(const Object& target, bool complete) {
    const uint64_t id = target.InstanceId();
    // Collected before anything is killed, because a completion callback may add tweens and so
    // reallocate the list being walked. Tweens that a callback starts on the same target are not
    // among the victims and live on.
    std::vector<std::shared_ptr<TweenState>> victims;
    for (auto* list : {&running, &added})
        for (auto& s : *list)
            if (!s->dead && s->targetId == id) victims.push_back(s);
    int killed = 0;
    for (auto& s : victims) {
        if (s->dead) continue;  // an earlier callback killed it
        ++killed;
        if (complete) Complete(*s);
        else s->dead = true;
    }
    // During an Update the erasing is left to the purge at its end.
    if (!updating) Purge();
    return killed;
}

// Nothing lands on its final value and no completion callback runs.
void TweenSystem::KillAll() {
    for (auto& s : running) s->dead = true;
    for (auto& s : added) s->dead = true;
    added.clear();
    // Update reads `running` by index up to a fixed size, so clearing it from a callback would
    // send that loop out of range. The dead flags make the loop skip the rest instead.
    if (!updating) running.clear();
}

// Includes tweens still queued and leaves out dead ones that have not been purged yet.
size_t TweenSystem::Count() const {
    size_t n = 0;
    for (auto* list : {&running, &added})
        for (auto& s : *list) n += !s->dead;
    return n;
}

// Erasing shifts the later entries, so this must not run while Update is looping over `running`.
void TweenSystem::Purge() {
    auto dead = [](const std::shared_ptr<TweenState>& s) { return s->dead; };
    std::erase_if(running, dead);
    std::erase_if(added, dead);
}

}  // namespace engine
