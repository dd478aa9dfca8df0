/*
 * Drives an animator with controllers written as JSON and checks its state, its timing and what it
 * shows on sprites and cameras. Tests set parameters or force a state with Play, run a number of
 * frames of 1/60 s, then compare the state name and picture. Transitions are evaluated while
 * frames run, so setting a parameter changes nothing until the next one. Expected pictures follow
 * from elapsed time multiplied by the frame rate and, where a state names one, a speed parameter.
 * Loading faults are checked through the shared log, which has to be cleared before its lines are
 * counted.
 */
#include "engine/render/Animator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "support/TestRuntime.h"

namespace fs = std::filesystem;
using engine::Animator;
using engine::Log;
using json = nlohmann::json;

namespace {

// A hero-like controller: walking, falling, three punches from any state,
// climbing at a speed parameter.
const json HERO = json::parse(R"({
  "default": "Idle",
  "parameters": {"animSpeed": 1},
  "states": {
    "Idle":  {"frames": ["hero_idle_0", "hero_idle_1"], "fps": 4},
    "Walk":  {"frames": ["hero_walk_0", "hero_walk_1", "hero_walk_2", "hero_walk_3"], "fps": 10},
    "Fall":  {"frames": ["hero_fall_0"]},
    "Climb": {"frames": ["hero_climb_0", "hero_climb_1"], "fps": 10, "speedParam": "animSpeed"},
    "Punch": {"frames": ["hero_punch_side_0", "hero_punch_side_1"], "fps": 10, "loop": false}
  },
  "transitions": [
    {"from": "Any", "to": "Punch", "when": [["doPunchFront"]]},
    {"from": "Any", "to": "Fall", "when": [["isFalling", true]]},
    {"from": "Idle", "to": "Walk", "when": [["isWalking", "true"]]},
    {"from": "Walk", "to": "Idle", "when": [["isWalking", "false"]]},
    {"from": "Idle", "to": "Climb", "when": [["isClimbing", true], ["animSpeed", ">", 0.1]]},
    {"from": "Climb", "to": "Idle", "when": [["isClimbing", false]]},
    {"from": "Fall", "to": "Idle", "when": [["isFalling", false]]},
    {"from": "Punch", "to": "Idle", "exitTime": 1}
  ]
})");

// Owns a runtime with a hero whose sprite sits on a child object. The two pointers refer to
// components in that runtime's scene and are valid as long as the rig lives and no other scene is
// built.
struct Rig {
    TestRuntime t;
    Animator* anim = nullptr;
    engine::Sprite* sprite = nullptr;

    // Uses EXPECT checks because GoogleTest's ASSERT macros return from the function, which a
    // constructor does not allow. The controller is loaded after the scene, so the animator exists
    // without one at first.
    explicit Rig(const json& controller) {
        EXPECT_TRUE(t.BuildScene({{"objects",
                                   {{{"name", "Hero"},
                                     {"components", {{{"type", "Animator"}}}},
                                     {"children", {{{"name", "Body"}, {"components", {{{"type", "Sprite"}}}}}}}}}}}));
        anim = t.Find("Hero")->GetComponent<Animator>();
        sprite = t.Find("Hero/Body")->GetComponent<engine::Sprite>();
        EXPECT_TRUE(anim->LoadController(controller, "hero test"));
    }
};

TEST(Animator, ParametersSelectTheState) {
    using Step = std::function<void(Animator&)>;
    // A case forces the start state, applies the setters and names the state expected one frame
    // later.
    struct Case {
        const char* name;
        std::string start;
        Step set;
        std::string expected;
    } cases[] = {
        {"walking starts the walk", "Idle", [](Animator& a) { a.SetBool("isWalking", true); }, "Walk"},
        {"stopping goes back to idle", "Walk", [](Animator& a) { a.SetBool("isWalking", false); }, "Idle"},
        {"a trigger reaches its state from any state", "Walk", [](Animator& a) { a.SetTrigger("doPunchFront"); }, "Punch"},
        {"falling wins from any state", "Climb", [](Animator& a) { a.SetBool("isFalling", true); }, "Fall"},
        {"climbing needs both conditions", "Idle",
         [](Animator& a) {
             // The direction is right but 0.05 is not above the limit of 0.1, so one of the two
             // conditions fails and the hero stays idle.
             a.SetBool("isClimbing", true);
             a.SetFloat("animSpeed", 0.05f);
         },
         "Idle"},
        {"climbing with speed", "Idle",
         [](Animator& a) {
             a.SetBool("isClimbing", true);
             a.SetFloat("animSpeed", 0.5f);
         },
         "Climb"},
        {"a transition of another state does not apply", "Fall",
         [](Animator& a) {
             // isFalling stays true because Fall would otherwise leave for Idle. The walking flag
             // matters to a transition out of Idle, not out of Fall.
             a.SetBool("isFalling", true);
             a.SetBool("isWalking", true);
         },
         "Fall"},
        {"a held bool keeps its state", "Walk", [](Animator& a) { a.SetBool("isWalking", true); }, "Walk"},
        {"an unset bool counts as false", "Walk", [](Animator&) {}, "Idle"},
    };
    for (const Case& c : cases) {
        // A new rig per case, since parameters and triggers set by one case would otherwise carry
        // over.
        Rig rig(HERO);
        rig.t.Frames(1);
        rig.anim->Play(c.start);
        c.set(*rig.anim);
        // Several transitions can be open at once. From Climb, the unset isClimbing also allows
        // Idle, yet Fall is expected; from Walk, the unset isWalking allows Idle, yet the trigger
        // leads to Punch. In both cases the transition from "Any", listed earlier in the
        // controller, is the one taken.
        rig.t.Frames(1);
        EXPECT_EQ(rig.anim->CurrentState(), c.expected) << c.name;
    }
}

TEST(Animator, DefaultStateTriggersAndExitTime) {
    Rig rig(HERO);
    // Loading the controller enters the default state and shows its first picture at once, before
    // a frame has run.
    EXPECT_EQ(rig.anim->CurrentState(), "Idle");
    EXPECT_EQ(rig.sprite->image, "hero_idle_0");

    rig.anim->SetTrigger("doPunchFront");
    EXPECT_TRUE(rig.anim->GetTrigger("doPunchFront"));
    rig.t.Frames(1);
    EXPECT_EQ(rig.anim->CurrentState(), "Punch");
    EXPECT_FALSE(rig.anim->GetTrigger("doPunchFront")) << "a taken transition uses its trigger up";
    // Two pictures at 10 per second make 0.2 s, which is 12 frames of 1/60 s.
    EXPECT_FLOAT_EQ(rig.anim->CurrentStateLength(), 0.2f);

    // Two frames at 10 fps: back to idle once the punch has played once.
    rig.t.Frames(11);
    EXPECT_EQ(rig.anim->CurrentState(), "Punch");
    rig.t.Frames(1);
    EXPECT_EQ(rig.anim->CurrentState(), "Idle");

    // A held bool does not restart its "Any" state every frame.
    rig.anim->SetBool("isFalling", true);
    rig.t.Frames(10);
    EXPECT_EQ(rig.anim->CurrentState(), "Fall");
    // Of the ten frames the first enters Fall and the other nine advance it, giving 9/60 = 0.15 s.
    // A restart in every frame would keep this time near 0.
    EXPECT_NEAR(rig.anim->CurrentStateTime(), 9 / 60.0f, 1e-4);

    // A trigger no transition can use stays set.
    rig.anim->SetTrigger("unused");
    rig.t.Frames(3);
    // Three frames without a matching transition do not use the trigger up; it has to be reset by
    // hand.
    EXPECT_TRUE(rig.anim->GetTrigger("unused"));
    rig.anim->ResetTrigger("unused");
    EXPECT_FALSE(rig.anim->GetTrigger("unused"));
}

TEST(Animator, FramesFollowTheClock) {
    struct Case {
        const char* state;
        // Scales time for Climb, the one state that names a speed parameter. Walk and Punch ignore
        // it.
        float animSpeed;
        int frames;  // of 1/60 s after Play
        const char* image;
    } cases[] = {
        {"Walk", 1, 0, "hero_walk_0"},        {"Walk", 1, 5, "hero_walk_0"},    {"Walk", 1, 6, "hero_walk_1"},
        {"Walk", 1, 12, "hero_walk_2"},       {"Walk", 1, 23, "hero_walk_3"},   {"Walk", 1, 24, "hero_walk_0"},
        {"Punch", 1, 6, "hero_punch_side_1"}, {"Climb", 1, 6, "hero_climb_1"},  {"Climb", 0.5f, 6, "hero_climb_0"},
        {"Climb", 0.5f, 12, "hero_climb_1"},  {"Climb", 0, 30, "hero_climb_0"},  // speed 0 holds the picture
        {"Climb", -1, 6, "hero_climb_1"},                                        // backwards wraps to the last picture
    };
    json still = HERO;
    still["transitions"] = json::array();  // only the clock changes pictures
    // The picture index is elapsed time × speed × fps, rounded down and wrapped. Walk after 23
    // frames gives 3.8, so picture 3; after 24 it gives 4, which wraps to 0. Climb at half speed
    // needs 12 frames instead of 6 to reach picture 1. At speed -1, six frames give -1, which
    // wraps to the last of two pictures.
    for (const Case& c : cases) {
        Rig rig(still);
        rig.t.Frames(1);
        rig.anim->SetFloat("animSpeed", c.animSpeed);
        rig.anim->Play(c.state);
        rig.t.Frames(c.frames);
        EXPECT_EQ(rig.sprite->image, c.image) << c.state << " speed " << c.animSpeed << " after " << c.frames;
        // The animator's own record of the current picture must agree with what the sprite shows.
        EXPECT_EQ(rig.anim->CurrentFrame(), c.image);
    }

    // A pause freezes the animation; an unscaled animator runs on.
    Rig rig(still);
    rig.t.Frames(1);
    rig.anim->Play("Walk");
    rig.t.runtime().time.timeScale = 0;
    // Unfrozen, 30 frames would be five pictures on and show hero_walk_1, so the first picture
    // proves that the clock stood still.
    rig.t.Frames(30);
    EXPECT_EQ(rig.sprite->image, "hero_walk_0");
    rig.anim->unscaled = true;
    // Six frames move on by one picture. Had the paused time been saved up, the total of 36 frames
    // would show hero_walk_2 instead.
    rig.t.Frames(6);
    EXPECT_EQ(rig.sprite->image, "hero_walk_1");
}

// A controller loaded over another while a state of the same name plays:
// the new one's pictures and transitions take over at once.
TEST(Animator, AControllerLoadedOverAnotherTakesOverTheCurrentState) {
    Rig rig(HERO);
    rig.t.Frames(1);
    ASSERT_EQ(rig.anim->CurrentState(), "Idle");
    // The new controller also calls its state "Idle", so comparing state names alone could not
    // tell whether the old pictures and transitions were replaced.
    ASSERT_TRUE(rig.anim->LoadController(json::parse(R"({"default": "Idle",
      "states": {"Idle": {"frames": ["target_idle_0"]}, "Wave": {"frames": ["target_wave_0"]}},
      "transitions": [{"from": "Idle", "to": "Wave", "when": [["isWaving", true]]}]})"),
                                         "second"));
    rig.t.Frames(1);
    EXPECT_EQ(rig.anim->CurrentState(), "Idle");
    EXPECT_EQ(rig.sprite->image, "target_idle_0");
    rig.anim->SetBool("isWalking", true);  // the old controller's way out is gone
    rig.t.Frames(1);
    EXPECT_EQ(rig.anim->CurrentState(), "Idle");
    // Idle's new transition works without Play being called again, so the running state belongs to
    // the second controller.
    rig.anim->SetBool("isWaving", true);
    rig.t.Frames(1);
    EXPECT_EQ(rig.anim->CurrentState(), "Wave");
    EXPECT_EQ(rig.sprite->image, "target_wave_0");
}

TEST(Animator, FadeStatesAndTheCameraRig) {
    TestRuntime t;
    ASSERT_TRUE(t.BuildScene(
        {{"objects",
          {{{"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}}, {{"type", "Animator"}}}}},
           {{"name", "Player"}, {"position", {6, 2}}, {"components", {{{"type", "Sprite"}}, {{"type", "Animator"}}}}}}}}));
    auto* figure = t.Find("Player")->GetComponent<Animator>();
    auto* sprite = t.Find("Player")->GetComponent<engine::Sprite>();
    // This controller names no default state, so the test enters one with Play.
    ASSERT_TRUE(figure->LoadController(json::parse(R"({"states": {
        "FadeIn": {"length": 1, "alpha": [0, 1]}, "FadeOut": {"length": 0.5, "alpha": [1, 0]}}})"),
                                       "fade"));
    figure->Play("FadeIn");
    // Entering the state applies the start of its alpha range immediately; otherwise the figure
    // would show at full opacity until the next frame.
    EXPECT_FLOAT_EQ(sprite->Alpha(), 0);
    EXPECT_FLOAT_EQ(figure->CurrentStateLength(), 1);
    t.Frames(30);
    // Half a second into a one-second fade. The tolerance of 0.02 is a little more than the 1/60
    // that opacity changes in a frame.
    EXPECT_NEAR(sprite->Alpha(), 0.5f, 0.02f);
    // Reaches about 1.17 s, past the end of the fade. The opacity must stay at exactly 1 and not
    // begin again from 0.
    t.Frames(40);
    EXPECT_EQ(sprite->Alpha(), 1.0f);

    auto* rig = t.Find("Main Camera")->GetComponent<Animator>();
    auto* cam = t.Find("Main Camera")->GetComponent<engine::Camera>();
    ASSERT_TRUE(rig->LoadController(json::parse(R"({"default": "Start vCam", "states": {
        "Start vCam": {"camera": {"position": [0, 0]}},
        "Wide vCam": {"camera": {"position": [2, 1], "viewSize": [30, 16.875], "blend": 0.5, "ease": "OutBack"}},
        "Follow Player vCam": {"camera": {"follow": "Player", "blend": 1}}}})"),
                                    "rig"));
    rig->Play("Wide vCam");
    // Fifteen frames are 0.25 s, half of the 0.5 s blend. The OutBack curve overshoots its target
    // before settling, so the checks are loose: the camera has left 0, and the view is less than
    // 20 percent wider than 30.
    t.Frames(15);
    engine::Vec3 mid = t.Find("Main Camera")->Position();
    EXPECT_GT(mid.x, 0);
    EXPECT_LT(cam->viewSize.x, 30 * 1.2f);
    // The total of 35 frames is about 0.58 s, so the blend is over and the overshoot must be gone
    // completely.
    t.Frames(20);
    EXPECT_EQ(t.Find("Main Camera")->Position(), engine::Vec3(2, 1, -10)) << "a blend lands exactly, z kept";
    EXPECT_EQ(cam->viewSize, engine::Vec2(30, 16.875f));

    rig->Play("Follow Player vCam");
    // One frame more than the one-second blend. The camera takes x and y from the player but keeps
    // its own depth of -10.
    t.Frames(61);
    EXPECT_EQ(t.Find("Main Camera")->Position(), engine::Vec3(6, 2, -10));
    // Moving the player after the blend shows that the target is read again while the state lasts,
    // not stored when it was entered.
    t.Find("Player")->SetLocalPosition({7, 3, 0});
    t.Frames(1);
    EXPECT_EQ(t.Find("Main Camera")->Position(), engine::Vec3(7, 3, -10)) << "the rig keeps following";
}

// Faults in a controller are logged with the controller's name and place;
// the sound parts still work.
TEST(Animator, BadControllersAreReported) {
    // Pairs a faulty controller with text its log line must contain. Some expected texts stop
    // early, so the search accepts whatever follows.
    struct Case {
        const char* doc;
        const char* expected;
    } cases[] = {
        {R"({"states": {"A": {"frame": ["x"]}}})", "ctl: states.A: unknown property \"frame\""},
        {R"({"states": {"A": {"fps": "fast"}}})", "ctl: states.A.fps: expected a number"},
        {R"({"states": {"A": {"fps": 0}}})", "ctl: states.A.fps: must be above 0"},
        {R"({"states": {"A": {"camera": {"blend": 1, "ease": "Wobbly"}}}})",
         "ctl: states.A.camera.ease: unknown curve \"Wobbly\""},
        {R"({"states": {"A": {}}, "default": "B"})", "ctl: default: no state \"B\""},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "C"}]})", "ctl: transitions[0].to: no state \"C\""},
        {R"({"states": {"A": {}}, "transitions": [{"to": "A", "when": [["x", "~", 1]]}]})",
         "ctl: transitions[0].when[0]: expected [name, \">\""},
        {R"({"states": {"A": {}}, "transitions": [{"to": "A", "when": [["x", "maybe"]]}]})",
         "ctl: transitions[0].when[0]: expected true or false"},
        {R"({"states": {"A": {}}, "transition": []})", "ctl: unknown property \"transition\""},
        {R"({"states": {"A": {}}, "parameters": {"p": "high"}})", "ctl: parameters.p: expected true, false or a number"},
        {R"({"states": {"A": {}}, "parameters": {"p": 1e300}})", "ctl: parameters.p: expected true, false or a number in range"},
        {R"({"states": {"A": {"fps": 1e300}}})", "ctl: states.A.fps: number out of range"},
        {R"({"states": {"A": {}}, "transitions": [{"to": "A", "exitTime": -1e300}]})",
         "ctl: transitions[0].exitTime: expected a number in range"},
        {R"({"states": {"A": {}}, "transitions": [{"to": "A", "when": [["x", ">", 1e300]]}]})",
         "ctl: transitions[0].when[0]: expected [name, \">\""},
    };
    for (const Case& c : cases) {
        Rig rig(HERO);
        // Clears whatever building the rig may have logged, so the count below belongs to the
        // faulty controller.
        Log::Clear();
        // The result is false although usable parts are kept. A caller cannot take false to mean
        // that the earlier controller is still in place.
        EXPECT_FALSE(rig.anim->LoadController(json::parse(c.doc), "ctl"));
        // Stops the test unless there is exactly one line, because the next check reads the first
        // entry.
        ASSERT_EQ(Log::Lines().size(), 1u) << c.doc;
        EXPECT_NE(Log::Lines()[0].find(c.expected), std::string::npos) << Log::Lines()[0];
        // The hero controller has no state "A", so finding it shows that the faulty document was
        // still taken over.
        EXPECT_TRUE(rig.anim->HasState("A"));
    }

    Rig rig(HERO);
    Log::Clear();
    // An unknown state is logged under the object's name and leaves the current state as it was.
    rig.anim->Play("Dance");
    EXPECT_EQ(rig.anim->CurrentState(), "Idle");
    EXPECT_EQ(Log::Count("Animator on Hero: no state \"Dance\""), 1);
}

// The data path: a controller file named by the component, frames shown on
// a child sprite named by path.
TEST(Animator, ControllerFileFromData) {
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    fs::path dir = fs::temp_directory_path() / ("blockfall-anim-" + std::to_string(::getpid()));
    fs::create_directories(dir / "animators");
    // The temporary stream closes at the end of the statement, so the file is completely written
    // before the runtime reads it.
    std::ofstream(dir / "animators" / "walker.json") << HERO.dump(2);
    std::ofstream(dir / "animators" / "broken.json") << R"({"states": {"A": {"fps": "x"}}})";
    engine::RuntimeOptions o;
    o.dataDir = dir.string();
    {
        // The runtime lives in an inner block, so it is gone before its data folder is removed.
        TestRuntime t(o);
        // Building succeeds although two of the three controllers are bad: these faults go to the
        // log and do not reject the scene.
        ASSERT_TRUE(t.BuildScene(json::parse(R"({"objects": [
            {"name": "Walker", "components": [{"type": "Sprite"},
                {"type": "Animator", "controller": "walker", "sprite": "Walker/Look"}],
             "children": [{"name": "Look", "components": [{"type": "Sprite"}]}]},
            {"name": "Other", "components": [{"type": "Animator", "controller": "broken"}]},
            {"name": "Lost", "components": [{"type": "Animator", "controller": "nowhere"}]}]})")));
        auto* anim = t.Find("Walker")->GetComponent<Animator>();
        EXPECT_EQ(anim->CurrentState(), "Idle");
        EXPECT_EQ(anim->GetFloat("animSpeed"), 1) << "parameter defaults come from the file";
        anim->SetBool("isWalking", true);
        t.Frames(1);
        EXPECT_EQ(t.Find("Walker/Look")->GetComponent<engine::Sprite>()->image, "hero_walk_0");
        // The walker has a sprite of its own, but the path in its "sprite" property points to the
        // child, so its own picture stays empty.
        EXPECT_EQ(t.Find("Walker")->GetComponent<engine::Sprite>()->image, "");
        EXPECT_TRUE(Log::Contains((dir / "animators" / "broken.json").string() + ": states.A.fps: expected a number"));
        ASSERT_EQ(Log::Lines().size(), 2u);
        // The lines follow the order of the objects. A fault inside a controller file is reported
        // under the file's path, while a controller that cannot be found is reported at the place
        // in the scene that asked for it.
        EXPECT_NE(Log::Lines()[1].find(
                      "Test Scene: objects[2].components[0] (Animator).controller: no animation controller \"nowhere\""),
                  std::string::npos)
            << Log::Lines()[1];
    }
    fs::remove_all(dir);
}

}  // namespace
