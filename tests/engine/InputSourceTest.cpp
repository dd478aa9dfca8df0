// A run driven by input made up frame by frame and checked after each
// frame: the source's frame is the frame's input, its end ends the run, and
// a failed check stops the run there with status 1.
#include <gtest/gtest.h>

#include <memory>

#include "Game.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputSource.h"
#include "engine/physics/Layers.h"

namespace {

class Counting : public engine::InputSource {
public:
    explicit Counting(int framesGiven) : framesGiven(framesGiven) {}
    bool NextFrame(engine::InputFrame& frame) override {
        if (asked++ == framesGiven) return false;
        frame.keys = {"Left Ctrl"};
        frame.buttons = {"Fire1"};
        return true;
    }
    int framesGiven;
    int asked = 0;
};

TEST(InputSource, DrivesEachFrameAndTheCheckStopsTheRun) {
    struct Case {
        const char* what;
        int framesGiven;
        int failAtCheck;  // 0: never
        int status, checks;
    } cases[] = {
        {"the source ends the run", 5, 0, 0, 5},
        {"a failed check ends it with status 1", 50, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = std::make_shared<Counting>(c.framesGiven);
        int checks = 0;
        bool sawTheSourcesFrame = true;
        engine::RuntimeOptions o;
        o.headless = true;
        o.memoryPrefs = true;
        o.dataDir = BLOCKFALL_DATA_DIR;
        o.assetDir = BLOCKFALL_ASSETS_DIR;
        o.scene = "01_Start Screen";
        o.inputSource = source;
        o.checkFrame = [&] {
            sawTheSourcesFrame = sawTheSourcesFrame && engine::Input().GetButton("Fire1") && engine::Input().GetKey("Left Ctrl");
            return ++checks != c.failAtCheck;
        };
        engine::Layers::Reset();
        engine::Runtime runtime(o);
        RegisterGame(runtime);
        ASSERT_TRUE(runtime.Start());
        EXPECT_EQ(runtime.Run(), c.status);
        EXPECT_EQ(checks, c.checks);
        EXPECT_TRUE(sawTheSourcesFrame);
    }
}

}  // namespace
