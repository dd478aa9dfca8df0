/*
 * Runs the scene loader's operations in a throwaway five-scene game and checks which scene is
 * active after the next frame. The fixture writes the build list and scene files to a temporary
 * folder, starts a runtime on it and opens a scene directly, while the operations under test only
 * request a load that happens between frames. Tests therefore act, step frames, then compare the
 * build index, the load count or the log. Every load replaces the scene's objects, so the loader
 * is looked up again each time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "levels/SceneLoader.h"
#include "platform/GamepadDetection.h"
#include "support/TestRuntime.h"

using engine::Log;
namespace fs = std::filesystem;

namespace {

// A five-scene game in a temporary data folder: boot, two levels, the start
// screen and a story scene; every scene holds a loader.
class SceneLoaderTest : public ::testing::Test {
protected:
    // The files must exist before LoadBuildList reads them. The process id in the folder name
    // keeps test processes that run side by side out of each other's data.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("blockfall-loader-" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        // A scene's build index is its place in this list: Boot 0, Level A 1, Level B 2, the start
        // screen 3 and Ending 4. Index 5 is thus the first that does not exist.
        Write("build.json", R"({"scenes": [
            {"name": "Boot", "file": "scenes/boot.json"},
            {"name": "Level A", "file": "scenes/level.json"},
            {"name": "Level B", "file": "scenes/level.json"},
            {"name": "01_Start Screen", "file": "scenes/menu.json"},
            {"name": "Ending", "file": "scenes/menu.json"}]})");
        const char* scene = R"({"objects": [{"name": "Loader", "components": [
            {"type": "SceneLoader"}, {"type": "RestartLevel"}, {"type": "GamepadDetection"}]}]})";
        Write("scenes/boot.json", scene);
        Write("scenes/level.json", scene);
        Write("scenes/menu.json", scene);
        engine::RuntimeOptions o;
        o.dataDir = dir.string();
        test = std::make_unique<TestRuntime>(o);
        ASSERT_TRUE(test->LoadBuildList());
    }
    void TearDown() override {
        // The runtime goes first, so nothing is still using the folder when it is deleted.
        test.reset();
        fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    void Open(int index) { ASSERT_TRUE(test->runtime().scenes->LoadNow(index)); }
    // The reference is good only until the next load, so call this again after stepping frames
    // instead of keeping it.
    SceneLoader& Loader() { return *test->Find("Loader")->GetComponent<SceneLoader>(); }
    int Index() { return test->scene().BuildIndex(); }
    // Tells a reload of the same scene from no load at all, which the build index cannot show.
    int Loads() { return test->runtime().scenes->LoadCount(); }

    fs::path dir;
    std::unique_ptr<TestRuntime> test;
};

TEST_F(SceneLoaderTest, EachOperationLoadsItsScene) {
    struct Case {
        int from;
        void (*op)(SceneLoader&);
        int expected;
    } cases[] = {
        {2, [](SceneLoader& l) { l.RestartScene(); }, 2},
        {1, [](SceneLoader& l) { l.LoadNextScene(); }, 2},  // next index, whatever its name
        {3, [](SceneLoader& l) { l.LoadFirstLevel(); }, 1},
        {1, [](SceneLoader& l) { l.LoadMainMenu(); }, 3},
        {1, [](SceneLoader& l) { l.LoadSceneByID(2); }, 2},
        {1, [](SceneLoader& l) { l.LoadSceneByName("Ending"); }, 4},
        {1, [](SceneLoader& l) { l.LoadStoryScene("Ending"); }, 4},
    };
    for (const Case& c : cases) {
        Open(c.from);
        EXPECT_EQ(Loader().GetCurrentLevel(), c.from);
        // The weak reference turns false once its object is destroyed. For RestartScene, which
        // goes from 2 to 2, this is the check that proves a load took place.
        engine::Ref<SceneLoader> old(&Loader());
        c.op(Loader());
        EXPECT_EQ(Index(), c.from) << "loads happen between frames";
        test->Frames(1);
        EXPECT_EQ(Index(), c.expected);
        EXPECT_FALSE(old) << "the old scene's objects are gone";
        EXPECT_EQ(Loader().activeScene, c.expected);
    }
}

TEST_F(SceneLoaderTest, UnknownTargetsAreLoggedAndTheSceneStays) {
    struct Case {
        void (*op)(SceneLoader&);
        const char* log;
    } cases[] = {
        {[](SceneLoader& l) { l.LoadSceneByName("Nowhere"); }, "Scene 'Nowhere' is not in the build list"},
        {[](SceneLoader& l) { l.LoadSceneByID(9); }, "Scene with build index 9 is not in the build list"},
        {[](SceneLoader& l) { l.LoadNextScene(); }, "Scene with build index 5 is not in the build list"},
        {[](SceneLoader& l) { l.LoadIntroScene(); }, "Scene '03_Intro' is not in the build list"},
    };
    for (const Case& c : cases) {
        // Scene 4 is the last one, so LoadNextScene asks for index 5 and runs off the end of the
        // list.
        Open(4);
        int loads = Loads();
        // Cleared after Open, because the log is compared as a whole and must hold the one refusal
        // line and nothing from opening the scene.
        Log::Clear();
        c.op(Loader());
        test->Frames(2);
        EXPECT_EQ(Index(), 4);
        EXPECT_EQ(Loads(), loads);
        EXPECT_EQ(Log::Lines(), std::vector<std::string>{c.log});
    }
}

TEST_F(SceneLoaderTest, BufferHoldsUntilActivated) {
    Open(1);
    int loads = Loads();
    Loader().ActivateSceneInBuffer();  // nothing buffered: no-op
    test->Frames(3);
    EXPECT_EQ(Loads(), loads);

    Loader().LoadSceneInBuffer("Ending");
    ASSERT_TRUE(Loader().asyncScene);
    // Half a minute's worth of patience is not needed: 30 frames are enough to show that the
    // buffered load does not switch scenes by itself.
    test->Frames(30);
    EXPECT_EQ(Index(), 1) << "the buffered scene waits for its activation";
    Loader().ActivateSceneInBuffer();
    test->Frames(1);
    EXPECT_EQ(Index(), 4);
    EXPECT_FALSE(Loader().asyncScene) << "a fresh loader starts with an empty buffer";
}

TEST_F(SceneLoaderTest, RestartKeyReloadsWhileHeldAndPadButtonNeedsAPad) {
    Open(2);
    engine::InputFrame r;
    r.keys = {"R"};
    int loads = Loads();
    test->Frames(1, r);
    EXPECT_EQ(Loads(), loads + 1) << "one frame";
    test->Frames(2, r);
    EXPECT_EQ(Loads(), loads + 3) << "held R reloads every frame";
    test->Frames(2);
    EXPECT_EQ(Loads(), loads + 3);

    engine::InputFrame pad;
    // The button is down but the frame lists no controllers, which is the state the next check
    // needs.
    pad.buttons = {"Restart"};
    test->Frames(2, pad);
    EXPECT_EQ(Loads(), loads + 3) << "no gamepad in use: the button does nothing";

    // The pad is recognised during the first frame, after the restart check.
    pad.controllers = {"Controller (Xbox One For Windows)"};
    // Three frames give two loads: the first only recognises the pad, the second and third each
    // reload, so 3 + 2 = 5. The third also shows that the recognition outlasts a reload.
    test->Frames(3, pad);
    EXPECT_EQ(Loads(), loads + 5);
    EXPECT_EQ(Index(), 2);
}

}  // namespace
