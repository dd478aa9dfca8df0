#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/render/Renderer.h"
#include "support/TestRuntime.h"

namespace {

std::vector<std::string> calls;

// Overrides Update and FixedUpdate, and names itself.
class Walker : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Walker)
    void Update() override { calls.push_back(Owner().name + ":Update"); }
    void FixedUpdate() override { calls.push_back(Owner().name + ":FixedUpdate"); }
};

// A class of a behaviour class without its own ENGINE_COMPONENT: its hooks
// cannot be read off its base's declaration.
class LateWalker : public Walker {
public:
    void LateUpdate() override { calls.push_back(Owner().name + ":LateUpdate"); }
};

// Hooks from an intermediate class, and a Start kept private.
class Counter : public engine::Behaviour {
public:
    void Update() override { calls.push_back(Owner().name + ":Update"); }
};
class Watcher : public Counter {
public:
    ENGINE_COMPONENT(Watcher)

private:
    void Start() override { calls.push_back(Owner().name + ":Start"); }
};

class BehaviourHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        engine::ComponentRegistry::Add<Walker>();
        engine::ComponentRegistry::Add<Watcher>();
    }
    TestRuntime test;
};

TEST_F(BehaviourHooksTest, EachHookReachesEveryOverrideInCreationOrder) {
    ASSERT_TRUE(test.BuildScene({{"objects",
                                  {{{"name", "A"}, {"components", {{{"type", "Walker"}}}}},
                                   {{"name", "B"}, {"components", {{{"type", "Watcher"}}}}},
                                   {{"name", "C"}}}}}));
    test.Find("C")->AddComponent<LateWalker>();
    test.Frames(3);  // two fixed steps of 0.02 s
    auto of = [](const std::string& hook) {
        std::string who;
        for (const std::string& c : calls)
            if (c.substr(c.find(':') + 1) == hook) who += c.substr(0, c.find(':'));
        return who;
    };
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "B:Start");
    EXPECT_EQ(of("Start"), "B");
    EXPECT_EQ(of("FixedUpdate"), "ACAC");
    EXPECT_EQ(of("Update"), "ABCABCABC");
    EXPECT_EQ(of("LateUpdate"), "CCC");
}

TEST_F(BehaviourHooksTest, ABehaviourStartsWhenItFirstRunsAndOnlyOnce) {
    ASSERT_TRUE(test.BuildScene({{"objects",
                                  {{{"name", "On"}, {"components", {{{"type", "Watcher"}}}}},
                                   {{"name", "Off"}, {"active", false}, {"components", {{{"type", "Watcher"}}}}}}}}));
    test.Frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"On:Start", "On:Update", "On:Update"})) << "an inactive object waits";
    calls.clear();
    test.Find("Off")->SetActive(true);
    test.Frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"Off:Start", "On:Update", "Off:Update", "On:Update", "Off:Update"}));
}

// Component lookups remember the cast per class: a second object of the same
// classes in another order, and a class whose component part does not
// start the object, must still be found at their own addresses.
struct Tagged {
    int tag = 7;
    virtual ~Tagged() = default;
};
class Mixed : public Tagged, public engine::Behaviour {
public:
    ENGINE_COMPONENT(Mixed)
};

TEST_F(BehaviourHooksTest, LookupsByTypeFindTheComponentItself) {
    ASSERT_TRUE(test.BuildScene({{"objects", {{{"name", "P"}}, {{"name", "Q"}}}}}));
    engine::SceneObject& p = *test.Find("P");
    engine::SceneObject& q = *test.Find("Q");
    Mixed& pm = p.AddComponent<Mixed>();
    engine::Sprite& ps = p.AddComponent<engine::Sprite>();
    engine::Sprite& qs = q.AddComponent<engine::Sprite>();
    Mixed& qm = q.AddComponent<Mixed>();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(p.GetComponent<Mixed>(), &pm);
        EXPECT_EQ(q.GetComponent<Mixed>(), &qm);
        EXPECT_EQ(p.GetComponent<engine::Sprite>(), &ps);
        EXPECT_EQ(q.GetComponent<engine::Sprite>(), &qs);
        EXPECT_EQ(q.GetComponent<engine::Behaviour>(), &qm);
        EXPECT_EQ(q.GetComponent<Walker>(), nullptr);
    }
    EXPECT_EQ(test.scene().FindObjectsOfType<Mixed>(), (std::vector<Mixed*>{&pm, &qm}));
    EXPECT_EQ(pm.tag, 7);
}

}  // namespace
