/*
 * Checks when the coroutine waits of a behaviour resume and when they are dropped. A small
 * behaviour, created from scene data, adds a word to its done list after a scaled, an unscaled or
 * a frame-counted wait. The tests start these routines, move the runtime on by frames or seconds
 * and read the list. A missing word means that the routine is still waiting or has ended with its
 * owner.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "support/TestRuntime.h"

namespace {

class Waiter : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Waiter)
    std::vector<std::string> done;
    // The coroutine keeps this as a plain pointer, so resuming it after the behaviour is destroyed
    // would write into freed memory.
    engine::Routine Scaled(float s) {
        co_await engine::WaitForSeconds{s};
        done.push_back("scaled");
    }
    engine::Routine Unscaled(float s) {
        co_await engine::WaitForSecondsRealtime{s};
        done.push_back("unscaled");
    }
    engine::Routine Frames(int n) {
        for (int i = 0; i < n; ++i) co_await engine::NextFrame{};
        done.push_back("frames");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene names the component by its type, so it has to be registered before the scene
        // is built.
        engine::ComponentRegistry::Add<Waiter>();
        ASSERT_TRUE(test.BuildScene({{"objects", {{{"name", "W"}, {"components", {{{"type", "Waiter"}}}}}}}}));
        w = test.Find("W")->GetComponent<Waiter>();
    }
    TestRuntime test;
    Waiter* w = nullptr;
};

TEST_F(RoutineTest, WaitsCountTheirOwnClock) {
    w->StartRoutine(w->Scaled(1));
    w->StartRoutine(w->Unscaled(1));
    w->StartRoutine(w->Frames(3));
    test.Frames(3);
    EXPECT_EQ(w->done, std::vector<std::string>{"frames"});
    test.runtime().time.timeScale = 0;
    // 1.1 seconds pass the unscaled wait of 1, but at scale 0 the scaled wait gains nothing.
    test.Seconds(1.1);
    EXPECT_EQ(w->done, (std::vector<std::string>{"frames", "unscaled"})) << "scaled waits stop at time scale 0";
    test.runtime().time.timeScale = 1;
    test.Seconds(1);
    EXPECT_EQ(w->done.back(), "scaled");
}

TEST_F(RoutineTest, ZeroWaitStillEndsInALaterFrame) {
    w->StartRoutine(w->Scaled(0.001f));
    EXPECT_TRUE(w->done.empty());
    test.Frames(1);
    EXPECT_EQ(w->done.size(), 1u);
}

TEST_F(RoutineTest, RoutinesEndWithTheirOwner) {
    struct Case {
        const char* how;
        void (*end)(Waiter&);
    } cases[] = {
        {"object destroyed", [](Waiter& x) { x.Owner().GetScene().Destroy(&x.Owner()); }},
        {"object switched off", [](Waiter& x) { x.Owner().SetActive(false); }},
        {"stopped", [](Waiter& x) { x.StopAllRoutines(); }},
        {"scene reloaded", [](Waiter& x) { x.Owner().GetScene().DestroyForLoad(); }},
    };
    for (const Case& c : cases) {
        TestRuntime fresh;
        engine::ComponentRegistry::Add<Waiter>();
        ASSERT_TRUE(fresh.BuildScene({{"objects", {{{"name", "W"}, {"components", {{{"type", "Waiter"}}}}}}}}));
        engine::Ref<Waiter> x(fresh.Find("W")->GetComponent<Waiter>());
        x->StartRoutine(x->Scaled(0.5f));
        EXPECT_EQ(x->RunningRoutines(), 1u);
        c.end(*x);
        fresh.Seconds(1);
        // The reference tests false once the behaviour is destroyed, so its fields are read just
        // in the cases that leave it alive.
        if (x) {
            EXPECT_TRUE(x->done.empty()) << c.how;
            EXPECT_EQ(x->RunningRoutines(), 0u) << c.how;
        }
        if (x && !x->Owner().ActiveSelf()) {
            x->Owner().SetActive(true);
            fresh.Seconds(1);
            EXPECT_TRUE(x->done.empty()) << "switching back on does not revive it";
        }
    }
}

}  // namespace
