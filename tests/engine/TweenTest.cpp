/*
 * Exercises the easing curves and the tween system by handing it time steps by hand, so no clock
 * or game loop is involved. The curve tests compare named eases with a table of known values and
 * check the exact ends. The tween tests hand a TweenSystem a getter, a setter and an end value,
 * advance it with Update(scaled seconds, unscaled seconds), and then look at the value, the
 * callback counts and Count(). A tween belongs to a target Object, which is how Kill finds it and
 * how it is dropped once the target is gone. The scene tests do the same through the helpers that
 * move, scale, rotate, punch and shake a SceneObject.
 */
#include "engine/core/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

using namespace engine;

namespace engine {
// Readable failure messages; internal linkage so other test files may have their own.
[[maybe_unused]] static void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads have to sit in the
// namespace of the vector types and not in the unnamed one below.
[[maybe_unused]] static void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace engine

namespace {

// A step that binary floats cannot hold exactly, so summed frames rarely hit a duration on the
// dot. Tests that expect exact end values after such steps therefore rely on the tween setting its
// end value itself.
constexpr float FRAME = 1.0f / 60.0f;

// Expected values from Penner's closed forms (double precision), with the
// standard constants: back overshoot 1.70158 (x 1.525 for InOut), elastic
// amplitude 1 and period 0.3 (0.45 for InOut).
struct EaseCase {
    // Goes through ParseEase, so it must match the ease's name character for character.
    const char* name;
    float t;
    float expected;
};
const EaseCase EASE_CASES[] = {
    {"Linear", 0.25f, 0.2500000f},      {"Linear", 0.5f, 0.5000000f},
    {"Linear", 0.75f, 0.7500000f},      {"InSine", 0.25f, 0.0761205f},
    {"InSine", 0.5f, 0.2928932f},       {"InSine", 0.75f, 0.6173166f},
    {"OutSine", 0.25f, 0.3826834f},     {"OutSine", 0.5f, 0.7071068f},
    {"OutSine", 0.75f, 0.9238795f},     {"InOutSine", 0.25f, 0.1464466f},
    {"InOutSine", 0.5f, 0.5000000f},    {"InOutSine", 0.75f, 0.8535534f},
    {"InQuad", 0.25f, 0.0625000f},      {"InQuad", 0.5f, 0.2500000f},
    {"InQuad", 0.75f, 0.5625000f},      {"OutQuad", 0.25f, 0.4375000f},
    {"OutQuad", 0.5f, 0.7500000f},      {"OutQuad", 0.75f, 0.9375000f},
    {"InOutQuad", 0.25f, 0.1250000f},   {"InOutQuad", 0.5f, 0.5000000f},
    {"InOutQuad", 0.75f, 0.8750000f},   {"InCubic", 0.25f, 0.0156250f},
    {"InCubic", 0.5f, 0.1250000f},      {"InCubic", 0.75f, 0.4218750f},
    {"OutCubic", 0.25f, 0.5781250f},    {"OutCubic", 0.5f, 0.8750000f},
    {"OutCubic", 0.75f, 0.9843750f},    {"InOutCubic", 0.25f, 0.0625000f},
    {"InOutCubic", 0.5f, 0.5000000f},   {"InOutCubic", 0.75f, 0.9375000f},
    {"InQuart", 0.25f, 0.0039062f},     {"InQuart", 0.5f, 0.0625000f},
    {"InQuart", 0.75f, 0.3164062f},     {"OutQuart", 0.25f, 0.6835938f},
    {"OutQuart", 0.5f, 0.9375000f},     {"OutQuart", 0.75f, 0.9960938f},
    {"InOutQuart", 0.25f, 0.0312500f},  {"InOutQuart", 0.5f, 0.5000000f},
    {"InOutQuart", 0.75f, 0.9687500f},  {"InQuint", 0.25f, 0.0009766f},
    {"InQuint", 0.5f, 0.0312500f},      {"InQuint", 0.75f, 0.2373047f},
    {"OutQuint", 0.25f, 0.7626953f},    {"OutQuint", 0.5f, 0.9687500f},
    {"OutQuint", 0.75f, 0.9990234f},    {"InOutQuint", 0.25f, 0.0156250f},
    {"InOutQuint", 0.5f, 0.5000000f},   {"InOutQuint", 0.75f, 0.9843750f},
    {"InExpo", 0.1f, 0.0019531f},       {"InExpo", 0.5f, 0.0312500f},
    {"InExpo", 0.9f, 0.5000000f},       {"OutExpo", 0.1f, 0.5000000f},
    {"OutExpo", 0.5f, 0.9687500f},      {"OutExpo", 0.9f, 0.9980469f},
    {"InOutExpo", 0.1f, 0.0019531f},    {"InOutExpo", 0.25f, 0.0156250f},
    {"InOutExpo", 0.5f, 0.5000000f},    {"InOutExpo", 0.75f, 0.9843750f},
    {"InOutExpo", 0.9f, 0.9980469f},    {"InCirc", 0.25f, 0.0317542f},
    {"InCirc", 0.5f, 0.1339746f},       {"InCirc", 0.75f, 0.3385622f},
    {"OutCirc", 0.25f, 0.6614378f},     {"OutCirc", 0.5f, 0.8660254f},
    {"OutCirc", 0.75f, 0.9682458f},     {"InOutCirc", 0.25f, 0.0669873f},
    {"InOutCirc", 0.5f, 0.5000000f},    {"InOutCirc", 0.75f, 0.9330127f},
    {"InBack", 0.1f, -0.0143142f},      {"InBack", 0.5f, -0.0876975f},
    {"InBack", 0.9f, 0.5911720f},       {"OutBack", 0.1f, 0.4088280f},
    {"OutBack", 0.5f, 1.0876975f},      {"OutBack", 0.9f, 1.0143142f},
    {"InOutBack", 0.25f, -0.0996818f},  {"InOutBack", 0.5f, 0.5000000f},
    {"InOutBack", 0.75f, 1.0996818f},   {"InElastic", 0.1f, 0.0019531f},
    {"InElastic", 0.5f, -0.0156250f},   {"InElastic", 0.9f, -0.2500000f},
    {"InElastic", 0.999f, 0.9928747f},  // no snap to 1 just before the end
    {"OutElastic", 0.1f, 1.2500000f},   {"OutElastic", 0.25f, 0.9116117f},
    {"OutElastic", 0.5f, 1.0156250f},   {"OutElastic", 0.999f, 1.0004737f},
    {"InOutElastic", 0.1f, 0.0003392f}, {"InOutElastic", 0.25f, 0.0119694f},
    {"InOutElastic", 0.5f, 0.5000000f}, {"InOutElastic", 0.75f, 0.9880306f},
    {"InOutElastic", 0.9f, 0.9996608f}, {"InBounce", 0.1f, 0.0118750f},
    {"InBounce", 0.5f, 0.2343750f},     {"InBounce", 0.9f, 0.9243750f},
    {"OutBounce", 0.1f, 0.0756250f},    {"OutBounce", 0.25f, 0.4726562f},
    {"OutBounce", 0.5f, 0.7656250f},    {"OutBounce", 0.75f, 0.9726562f},
    {"OutBounce", 0.9f, 0.9881250f},    {"InOutBounce", 0.1f, 0.0300000f},
    {"InOutBounce", 0.25f, 0.1171875f}, {"InOutBounce", 0.5f, 0.5000000f},
    {"InOutBounce", 0.75f, 0.8828125f},
};

// Holds only while InOutBounce is the last enumerator and the values run from 0 without gaps. An
// ease added behind it would be left out of the loop over all curves.
constexpr int EASE_COUNT = int(Ease::InOutBounce) + 1;

// The tolerance of 1e-4 absorbs float rounding yet still catches a curve that snaps to its end
// early: InElastic at 0.999 is 0.9928747, about 0.007 short of 1.
TEST(EaseTest, CurvesMatchTheStandardFormulas) {
    for (const auto& c : EASE_CASES) {
        Ease e;
        ASSERT_TRUE(ParseEase(c.name, e)) << c.name;
        EXPECT_NEAR(Evaluate(e, c.t), c.expected, 1e-4) << c.name << " at t=" << c.t;
    }
}

// Exact comparison is intended, since the plain formulas miss the ends for some curves: OutExpo as
// 1 - 2^(-10t) gives about 0.99902 at t = 1. The loop also checks that each name from EaseName
// parses back to the same ease, so the two name mappings have to stay in step.
TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i < EASE_COUNT; ++i) {
        Ease e = Ease(i);
        const char* name = EaseName(e);
        Ease parsed;
        ASSERT_TRUE(ParseEase(name, parsed)) << name;
        EXPECT_EQ(parsed, e) << name;
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << name;
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << name;
        // Outside 0..1 the curve holds its ends.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << name;
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f) << name;
    }
}

// Matching is exact: a different letter case, a trailing blank or a blank inside the name makes
// ParseEase return false.
TEST(EaseTest, UnknownNamesAreRejected) {
    for (const char* name : {"", "outBack", "OutBack ", "Out Back", "Bogus"}) {
        Ease e = Ease::Linear;
        EXPECT_FALSE(ParseEase(name, e)) << '"' << name << '"';
    }
}

// An amplitude of 0.5 gives bit for bit the result of the call without parameters, and a period of
// 0 there stands for the standard period. With a = 2 and p = 0.3 the last check works out as 2 *
// 2^(-10 * 0.1) * sin((0.1 - 0.025) * 2 pi / 0.3) + 1 = 2 * 0.5 * 1 + 1 = 2.
TEST(EaseTest, ElasticAmplitudeBelowOneIsTheStandardCurve) {
    for (float t : {0.1f, 0.3f, 0.6f, 0.9f})
        EXPECT_EQ(Evaluate(Ease::OutElastic, t, 0.5f, 0), Evaluate(Ease::OutElastic, t)) << t;
    // a = 2, p = 0.3: s = p/(2 pi) asin(1/2) = 0.025, so at t = 0.1 the sine peaks.
    EXPECT_NEAR(Evaluate(Ease::OutElastic, 0.1f, 2, 0.3f), 2.0f, 1e-4);
}

// ---------------------------------------------------------------- value tweens

struct TweenTest : ::testing::Test {
    // Declared before target, so target is destroyed first and the system may still hold tweens
    // for it at that moment.
    TweenSystem tweens;
    Object target;

    // The cap of 10000 frames, about 167 seconds of tween time, keeps a tween that never ends from
    // hanging the test run.
    void RunToEnd() {
        for (int i = 0; i < 10000 && tweens.Count() > 0; ++i) tweens.Update(FRAME, FRAME);
    }
    // Captures value by reference, so the variable has to live as long as the system is still
    // being updated. Every tween made here belongs to the fixture's one target, so a Kill on
    // target reaches all of them. No ease is set, which leaves the default one unless the caller
    // chains SetEase.
    Tween FloatTween(float& value, float end, float duration) {
        return tweens.To<float>(
            target, [&value] { return value; }, [&value](const float& v) { value = v; }, end, duration);
    }
};

// A 0.7 s tween needs about 42 frames, so the remaining updates of the 100 show that a finished
// tween neither writes again nor repeats its callback. The value is copied inside the callback to
// prove the order: end value first, then OnComplete.
template <class T>
void ExpectLandsExactly(T start, T end, Ease ease) {
    TweenSystem tweens;
    Object target;
    T value = start;
    int completions = 0;
    T atCompletion{};
    tweens
        .To<T>(
            target, [&] { return value; }, [&](const T& v) { value = v; }, end, 0.7f)
        .SetEase(ease)
        .OnComplete([&] {
            ++completions;
            atCompletion = value;
        });
    for (int i = 0; i < 100; ++i) tweens.Update(FRAME, FRAME);
    EXPECT_TRUE(value == end);
    EXPECT_TRUE(atCompletion == end) << "the callback runs after the end value is set";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST(TweenValueTest, EveryValueKindLandsExactlyOnItsEnd) {
    // Ends that start + (end - start) * 1 misses by a rounding step.
    ExpectLandsExactly<float>(0.1f, 0.7f, Ease::OutBack);
    ExpectLandsExactly<Vec2>({0.1f, -3.3f}, {0.7f, 1.1f}, Ease::OutElastic);
    ExpectLandsExactly<Vec3>({0.1f, 9.9f, 0.3f}, {0.7f, 8.9f, 0.1f}, Ease::OutExpo);
    ExpectLandsExactly<Color>({0.1f, 0.2f, 0.3f, 0.4f}, {0.7f, 0.9f, 0.11f, 1.0f}, Ease::InSine);
}

// The start is read at the first Update, not at creation. After 0.25 s OutExpo is about 0.823, so
// the value is 2 + 2 * 0.823 = 3.646; a start of 0 taken at creation would give 4 * 0.823 = 3.293.
TEST_F(TweenTest, ValuesFollowTheEaseFromWhereThePropertyIsAtTheFirstUpdate) {
    float value = 0;
    FloatTween(value, 4, 1).SetEase(Ease::OutExpo);
    value = 2;  // moved after creation, before the tween's first frame
    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(value, 2 + 2 * Evaluate(Ease::OutExpo, 0.25f), 1e-5);
    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(value, 2 + 2 * Evaluate(Ease::OutExpo, 0.5f), 1e-5);
}

TEST_F(TweenTest, ATweenWithoutEaseUsesTheDefaultEase) {
    float value = 0;
    FloatTween(value, 1, 1);
    tweens.Update(0.5f, 0.5f);
    EXPECT_NEAR(value, Evaluate(DEFAULT_EASE, 0.5f), 1e-6);
}

// The getter runs once, when the delay is over, and time left over from the step that ends the
// delay goes into the tween instead of being lost.
TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    float value = 0;
    int reads = 0;
    tweens
        .To<float>(
            target,
            [&] {
                ++reads;
                return value;
            },
            [&](const float& v) { value = v; }, 10.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f);
    tweens.Update(0.25f, 0.25f);
    // During the delay neither getter nor setter may run, otherwise the tween would fix its start
    // too early or overwrite what other code does to the property.
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(tweens.Count(), 1u) << "a waiting tween counts as running";

    value = 4;                  // someone moves the property during the delay
    tweens.Update(0.5f, 0.5f);  // 0.25 s of delay left, then 0.25 s of tween
    EXPECT_EQ(reads, 1);
    // The start is the moved value 4, so the distance to 10 is 6, and a quarter of it gives 5.5.
    EXPECT_FLOAT_EQ(value, 4 + 6 * 0.25f);

    // Brings the tween to 0.25 + 0.75 = 1 s, its full duration. These steps are exact in binary,
    // so no rounding delays the end.
    tweens.Update(0.75f, 0.75f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(reads, 1);
}

// Completion has to wait for Update even with no duration, because OnComplete is attached only
// after the tween has been created.
TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdate) {
    float value = 1;
    int completions = 0;
    FloatTween(value, 5, 0).OnComplete([&] { ++completions; });
    EXPECT_EQ(value, 1) << "nothing happens before the first Update";
    tweens.Update(FRAME, FRAME);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(completions, 1);
}

// Update takes the scaled step first and the unscaled step second. With a scaled step of 0,
// ordinary tweens stay active and unmoved, delayed or not, while the one marked SetUnscaled
// finishes on the second argument.
TEST_F(TweenTest, ScaledTweensStopAtTimeScaleZeroUnscaledOnesRun) {
    float scaled = 0, delayed = 0, unscaled = 0;
    Tween s = FloatTween(scaled, 1, 0.5f);
    Tween d = FloatTween(delayed, 1, 0.5f).SetDelay(0.1f);
    Tween u = FloatTween(unscaled, 1, 0.5f).SetUnscaled();
    for (int i = 0; i < 60; ++i) tweens.Update(0, FRAME);  // a frozen second
    EXPECT_EQ(unscaled, 1.0f);
    EXPECT_FALSE(u.IsActive());
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(delayed, 0.0f);
    EXPECT_TRUE(s.IsActive());
    EXPECT_TRUE(d.IsActive());

    // One second of running time covers the longest case, 0.1 s of delay plus 0.5 s of tween.
    for (int i = 0; i < 60; ++i) tweens.Update(FRAME, FRAME);
    EXPECT_EQ(scaled, 1.0f);
    EXPECT_EQ(delayed, 1.0f);
    EXPECT_EQ(tweens.Count(), 0u);
}

// Without complete the value stays where it is: half of a 1 s linear run to 10 gives 5, and a
// tween still in its 2 s delay leaves 0. With complete the value jumps to 10 and the callback runs
// once, even from within the delay. The handle and the target route must agree on this.
TEST_F(TweenTest, KillStopsWhereItIsOrCompletes) {
    struct Case {
        bool complete;
        bool viaHandle;
        float delay;
        float expected;  // value of the killed tween afterwards
        int callbacks;
    };
    const Case cases[] = {
        {false, false, 0, 5, 0}, {true, false, 0, 10, 1}, {false, true, 0, 5, 0},
        {true, true, 0, 10, 1},  {false, false, 2, 0, 0}, {true, false, 2, 10, 1},  // killed while waiting
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "complete=" << c.complete << " handle=" << c.viaHandle << " delay=" << c.delay);
        TweenSystem system;
        Object mine, other;
        float value = 0, otherValue = 0;
        int callbacks = 0, otherCallbacks = 0;
        Tween t = system
                      .To<float>(
                          mine, [&] { return value; }, [&](const float& v) { value = v; }, 10.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetDelay(c.delay)
                      .OnComplete([&] { ++callbacks; });
        system
            .To<float>(
                other, [&] { return otherValue; }, [&](const float& v) { otherValue = v; }, 1.0f, 1.0f)
            .OnComplete([&] { ++otherCallbacks; });
        system.Update(0.5f, 0.5f);

        // Kill by target returns how many tweens it ended; only one belongs to mine, and the tween
        // on other must not be counted or touched.
        if (c.viaHandle) t.Kill(c.complete);
        else EXPECT_EQ(system.Kill(mine, c.complete), 1);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(system.Count(), 1u) << "the other target's tween keeps running";

        system.Update(0.25f, 0.25f);
        t.Kill(true);  // a gone handle does nothing
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(callbacks, c.callbacks);
        for (int i = 0; i < 10; ++i) system.Update(0.25f, 0.25f);
        EXPECT_EQ(otherValue, 1.0f);
        EXPECT_EQ(otherCallbacks, 1);
    }
}

// KillAll freezes values and skips OnComplete. One tween is halfway and the other still in its
// delay, so both states are covered, and the 2 s update afterwards would expose a tween that
// survived.
TEST_F(TweenTest, KillAllRunsNoCallbacks) {
    float a = 0, b = 0;
    int callbacks = 0;
    Tween ta = FloatTween(a, 1, 1).OnComplete([&] { ++callbacks; });
    Tween tb = FloatTween(b, 1, 1).SetDelay(1).OnComplete([&] { ++callbacks; });
    tweens.Update(0.5f, 0.5f);
    float aWas = a;
    tweens.KillAll();
    EXPECT_EQ(tweens.Count(), 0u);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    tweens.Update(2, 2);
    EXPECT_EQ(a, aWas);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(callbacks, 0);
}

// A target can vanish in two ways, by being deleted or by being marked gone while its memory still
// exists. In both, the next Update must drop the tween without calling getter, setter or callback,
// since these may refer to things that died with the target. The delays cover a tween that is
// already running and one that has not read its start yet.
TEST_F(TweenTest, ATweenWhoseTargetIsGoneIsDroppedSilently) {
    enum class Ending { Freed, MarkedGone };
    for (Ending ending : {Ending::Freed, Ending::MarkedGone}) {
        for (float delay : {0.0f, 2.0f}) {
            SCOPED_TRACE(testing::Message() << "freed=" << (ending == Ending::Freed) << " delay=" << delay);
            TweenSystem system;
            auto owner = std::make_unique<Object>();
            float value = 0;
            int reads = 0, writes = 0, callbacks = 0;
            Tween t = system
                          .To<float>(
                              *owner,
                              [&] {
                                  ++reads;
                                  return value;
                              },
                              [&](const float& v) {
                                  ++writes;
                                  value = v;
                              },
                              1.0f, 1.0f)
                          .SetDelay(delay)
                          .OnComplete([&] { ++callbacks; });
            system.Update(0.5f, 0.5f);
            // The counts differ by delay: a waiting tween has read and written nothing so far.
            // Comparing with this snapshot makes one check fit both cases.
            const int readsBefore = reads, writesBefore = writes;
            // After the reset the object's memory is gone, so the system has to detect the loss
            // without looking into the object.
            if (ending == Ending::Freed) owner.reset();
            else owner->MarkGone();

            system.Update(0.25f, 0.25f);
            EXPECT_FALSE(t.IsActive());
            EXPECT_EQ(system.Count(), 0u);
            t.Kill(true);
            system.Update(5, 5);
            EXPECT_EQ(reads, readsBefore);
            EXPECT_EQ(writes, writesBefore);
            EXPECT_EQ(callbacks, 0);
        }
    }
}

// No Update runs between MarkGone and Kill, so the tween is still registered and Kill counts it as
// 1. Asking for completion does not help it: a gone target outranks complete, and neither setter
// nor callback runs.
TEST_F(TweenTest, KillingATargetThatIsGoneWithCompleteCallsNothing) {
    auto owner = std::make_unique<Object>();
    float value = 0;
    int writes = 0, callbacks = 0;
    tweens
        .To<float>(
            *owner, [&] { return value; },
            [&](const float& v) {
                ++writes;
                value = v;
            },
            1.0f, 1.0f)
        .OnComplete([&] { ++callbacks; });
    owner->MarkGone();
    EXPECT_EQ(tweens.Kill(*owner, true), 1);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(callbacks, 0);
}

// Tweens run in creation order, here a, b, d. The callback of a changes the set while Update is
// walking through it: b must be skipped, c must be added without running yet, and d must still get
// its turn.
TEST_F(TweenTest, CallbacksMayCreateAndKillTweensDuringUpdate) {
    float a = 0, b = 0, c = 0;
    // Assigned only after the callback below has been written; the callback captures it by
    // reference and so sees the real handle by the time it runs.
    Tween tb;
    FloatTween(a, 1, 0.5f).OnComplete([&] {
        tb.Kill();  // later in this very Update
        FloatTween(c, 1, 0.5f).SetEase(Ease::Linear);
    });
    tb = FloatTween(b, 1, 1);
    Object other;
    float d = 0;
    tweens.To<float>(
        other, [&] { return d; }, [&](const float& v) { d = v; }, 1.0f, 0.5f);

    tweens.Update(0.5f, 0.5f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.0f) << "killed before its turn in the same Update";
    EXPECT_EQ(c, 0.0f) << "a tween made by a callback starts in the next Update";
    EXPECT_EQ(d, 1.0f) << "tweens after the killed one still run";
    EXPECT_EQ(tweens.Count(), 1u);

    // The first step for c: 0.25 s of 0.5 s with a linear ease is 0.5.
    tweens.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(c, 0.5f);
}

// Nests four levels: Update completes a, its callback calls Kill on the shared target, that
// completes b, and the callback of b calls KillAll while Kill is still at work. The tween a, whose
// callback is running, must not be completed a second time, and c must be gone before Kill could
// complete it.
TEST_F(TweenTest, ACallbackMayKillEverythingOrCompleteItsOwnTarget) {
    float a = 0, b = 0, c = 0;
    int bCallbacks = 0;
    FloatTween(a, 1, 0.5f).OnComplete([&] { tweens.Kill(target, true); });
    FloatTween(b, 1, 1).OnComplete([&] {
        ++bCallbacks;
        tweens.KillAll();
    });
    FloatTween(c, 1, 1);
    tweens.Update(0.5f, 0.5f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f) << "completed by the first callback";
    EXPECT_EQ(bCallbacks, 1);
    EXPECT_EQ(c, 0.0f) << "killed by the second callback before its turn";
    EXPECT_EQ(tweens.Count(), 0u);
    tweens.Update(1, 1);
    EXPECT_EQ(c, 0.0f);
}

// At 1.25 s the second loop is a quarter through: Restart gives 0.25, Yoyo runs back from 1 and
// gives 0.75. With Yoyo the number of loops decides the end, so 2 loops finish at 0 and 3 at 1.
TEST_F(TweenTest, LoopsRestartOrYoyoAndLandOnTheLastLoopsEnd) {
    struct Case {
        int count;
        LoopKind kind;
        float at1_25;  // value 1.25 s in (second loop, a quarter through)
        float final;
    };
    const Case cases[] = {
        {3, LoopKind::Restart, 0.25f, 1.0f},
        {2, LoopKind::Yoyo, 0.75f, 0.0f},  // the second loop plays backwards
        {3, LoopKind::Yoyo, 0.75f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count=" << c.count << " yoyo=" << (c.kind == LoopKind::Yoyo));
        TweenSystem system;
        float value = 0;
        int completions = 0;
        system
            .To<float>(
                target, [&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(c.count, c.kind)
            .OnComplete([&] { ++completions; });
        system.Update(1.25f, 1.25f);
        EXPECT_FLOAT_EQ(value, c.at1_25);
        EXPECT_EQ(completions, 0);
        // One step that overshoots all remaining loops must still land on the last loop's end and
        // report completion once, not once per loop.
        system.Update(10, 10);
        EXPECT_EQ(value, c.final);
        EXPECT_EQ(completions, 1);
    }
}

// A count of -1 means no end. The 0.07 s step does not divide the 0.3 s loop, so turns fall inside
// a step. The bounds 0 and 1 hold only with a default ease that does not overshoot.
TEST_F(TweenTest, InfiniteLoopsRunUntilKilled) {
    float value = 0;
    int completions = 0;
    Tween t = FloatTween(value, 1, 0.3f).SetLoops(-1, LoopKind::Yoyo).OnComplete([&] { ++completions; });
    for (int i = 0; i < 1000; ++i) {
        tweens.Update(0.07f, 0.07f);
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completions, 0);
    // After 70 s, 233 loops are over and the 234th runs backwards towards 0. Completing by Kill
    // still sets the tween's end value 1, not the end of the current loop.
    t.Kill(true);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completions, 1);
}

// ---------------------------------------------------------------- scene objects

struct SceneTweenTest : TweenTest {
    // Has to be declared before obj, whose initializer creates the object in this scene and keeps
    // a reference to it.
    Scene scene{"tween test", 0};
    SceneObject& obj = scene.CreateObject("block");
};

TEST_F(SceneTweenTest, MovesScalesAndTurnsLandExactlyOnTheirEnds) {
    obj.SetLocalPosition({3.3f, 7.1f, 0.2f});
    tweens.Move(obj, {4.3f, 6.1f, 0.2f}, 0.8f).SetEase(Ease::OutExpo);
    RunToEnd();
    EXPECT_EQ(obj.Position(), Vec3(4.3f, 6.1f, 0.2f));

    // x and y at once, from two tweens, each on its own axis.
    tweens.MoveX(obj, 5.3f, 0.3f).SetEase(Ease::OutBounce);
    // Finishes 0.1 s before the x tween, which goes on writing. For y to stay at 5.1, the x tween
    // must not write back the y it saw at its start.
    tweens.MoveY(obj, 5.1f, 0.2f).SetEase(Ease::InCubic);
    RunToEnd();
    EXPECT_EQ(obj.Position(), Vec3(5.3f, 5.1f, 0.2f));

    tweens.LocalMove(obj, {-0.7f, 0.9f, 0.4f}, 0.5f);
    tweens.Scale(obj, {0.8f, 0.8f, 1}, 0.3f).SetEase(Ease::OutElastic);
    RunToEnd();
    EXPECT_EQ(obj.LocalPosition(), Vec3(-0.7f, 0.9f, 0.4f));
    EXPECT_EQ(obj.LocalScale(), Vec3(0.8f, 0.8f, 1));
}

// Shortest takes the smaller turn: 350 to 10 is +20, so halfway is 360, and 10 to 350 is -20, so
// halfway is 0. Full uses the plain difference: 350 to 10 is -340, so halfway is 350 - 170 = 180.
TEST_F(SceneTweenTest, RotationTurnsTheShortWayUnlessAskedForFullTurns) {
    struct Case {
        float start, end;
        RotateMode mode;
        float halfway;  // linear ease, half the duration
    };
    const Case cases[] = {
        {350, 10, RotateMode::Shortest, 360}, {10, 350, RotateMode::Shortest, 0}, {0, 90, RotateMode::Shortest, 45},
        {0, 720, RotateMode::Full, 360},      {350, 10, RotateMode::Full, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.end);
        obj.SetLocalRotation(c.start);
        tweens.Rotate(obj, c.end, 1, c.mode).SetEase(Ease::Linear);
        tweens.Update(0.5f, 0.5f);
        EXPECT_NEAR(obj.LocalRotation(), c.halfway, 1e-3);
        tweens.Update(0.5f, 0.5f);
        // The end is the angle asked for, not the one the turn arrives at: 350 to 10 passes 360 on
        // its way to 370 but is stored as 10. Angles are not wrapped either, as 720 stays 720.
        EXPECT_EQ(obj.LocalRotation(), c.end);
    }
}

// The number of swings follows from vibrato times duration: 10 * 0.2 = 2 in the first row, 10 *
// 1.0 = 10 in the others. Elasticity decides whether the swings pass to the other side of the rest
// scale; with 0 they stay on the punch side.
TEST_F(SceneTweenTest, PunchSwingsAroundTheRestScaleAndEndsExactlyOnIt) {
    struct Case {
        Vec3 rest;
        float duration;
        int vibrato;
        float elasticity;
        bool swingsBelowRest;
    };
    const Case cases[] = {
        {{1, 1, 1}, 0.2f, 10, 1, false},  // two swings: out and back
        {{1, 1, 1}, 1.0f, 10, 1, true},
        {{2.5f, 0.7f, 1}, 1.0f, 10, 0, false},  // no elasticity: never past the rest value
    };
    const Vec3 punch{0.4f, 0.4f, 0.4f};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration=" << c.duration << " elasticity=" << c.elasticity);
        obj.SetLocalScale(c.rest);
        tweens.PunchScale(obj, punch, c.duration, c.vibrato, c.elasticity);
        // Both start at 0, the rest offset, so lowest stays 0 unless the scale really drops below
        // rest.
        float lowest = 0, highest = 0;  // of the x offset
        while (tweens.Count() > 0) {
            // Quarter frames sample the swings finely enough to come near their peaks; the 0.2 s
            // punch gets about 48 samples.
            tweens.Update(FRAME / 4, FRAME / 4);
            float dx = obj.LocalScale().x - c.rest.x;
            lowest = std::min(lowest, dx);
            highest = std::max(highest, dx);
            ASSERT_LE(std::abs(dx), punch.x + 1e-5f);
        }
        EXPECT_GT(highest, 0.3f);
        if (c.swingsBelowRest) EXPECT_LT(lowest, -0.2f);
        else EXPECT_GE(lowest, -1e-6f);
        EXPECT_EQ(obj.LocalScale(), c.rest);
    }
}

// Builds a fresh system, scene and object on each call, so two runs can differ only through the
// seed. A sample is taken after each update, including the one that ends the tween, so the last
// entry is the position the shake leaves behind.
std::vector<Vec3> ShakeSamples(uint32_t seed) {
    TweenSystem tweens;
    Scene scene{"shake", 0};
    SceneObject& obj = scene.CreateObject("camera");
    obj.SetLocalPosition({5, 3, 0.5f});
    // Half a second at 60 frames per second gives about 30 samples, and 0.3 is the greatest
    // distance from rest; the checks of the test below depend on both numbers.
    tweens.ShakePosition(obj, 0.5f, 0.3f, 20, seed);
    std::vector<Vec3> samples;
    while (tweens.Count() > 0) {
        tweens.Update(FRAME, FRAME);
        samples.push_back(obj.LocalPosition());
    }
    return samples;
}

// The shake moves x and y only, so the distance is measured there and z must stay exactly equal.
// The lower bound of 0.15 keeps a shake that hardly moves from passing.
TEST(ShakeTest, ShakeStaysWithinStrengthEndsOnTheRestPositionAndRepeatsPerSeed) {
    const Vec3 rest{5, 3, 0.5f};
    std::vector<Vec3> a = ShakeSamples(7);
    ASSERT_GT(a.size(), 20u);
    float farthest = 0;
    for (const Vec3& p : a) {
        float d = (p - rest).xy().Length();
        EXPECT_LE(d, 0.3f + 1e-5f);
        EXPECT_EQ(p.z, rest.z);
        farthest = std::max(farthest, d);
    }
    EXPECT_GT(farthest, 0.15f);
    EXPECT_EQ(a.back(), rest);

    // Compares all samples exactly, so the random sequence must depend on the seed alone and not
    // on state shared between runs.
    EXPECT_EQ(ShakeSamples(7), a) << "the same seed gives the same shake";
    EXPECT_NE(ShakeSamples(8), a);
}

}  // namespace
