// Shipped levels played in-process off their solution's path: the hero
// stands off-centre, holds punch, walks to the level's edges in windows of
// any shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "levels/KillPlane.h"
#include "levels/Target.h"
#include "player/MoveBlock.h"
#include "player/Player.h"
#include "support/BlockWorld.h"
#include "support/TestRuntime.h"

using blockworld::Held;
using engine::Log;

namespace {

class LevelPlayTest : public ::testing::Test {
protected:
    void Load(int level, int windowW = 1280, int windowH = 720) {
        test.reset();  // one engine at a time: the old one unsets the current engine
        test = std::make_unique<TestRuntime>();
        test->runtime().renderer = std::make_unique<engine::NullRenderer>(windowW, windowH);
        ASSERT_TRUE(test->LoadBuildList());
        ASSERT_TRUE(test->runtime().scenes->LoadNow(level));
        Log::Clear();
    }
    void Hold(double seconds, const engine::InputFrame& input) { test->Frames(int(seconds * 60 + 0.5), input); }
    engine::Vec3 Hero() { return test->Find("Grid/Player")->Position(); }
    std::unique_ptr<TestRuntime> test;
};

// Level 1 teaches the punch down: the breakable column at x = 7 under the
// floor. Wherever on top of it the walk ends, down + punch breaks it.
TEST_F(LevelPlayTest, PunchingDownOnLevelOneBreaksTheFloorWhereverTheHeroStandsOnIt) {
    for (double walk : {2.35, 2.5, 2.6, 2.65, 2.7}) {
        SCOPED_TRACE(walk);
        Load(1);
        Hold(0.5, Held(0, 0));
        Hold(walk, Held(1, 0));
        Hold(0.1, Held(0, 0));
        ASSERT_LT(std::fabs(Hero().x - 7), 0.5f) << "on the breakable cell, off its centre by " << Hero().x - 7;
        Hold(0.5, Held(0, -1, {"Fire1"}));
        EXPECT_EQ(test->Find("Grid/Breakable Block 7,4"), nullptr);
    }
}

// Level 45, after its charge went down the shaft: the hero walks back left
// to the shaft's top. A slight nudge of the stick first sets where its steps
// land; on one of them both feet are past the rim while the body still
// rests on it, and the hero must fall in, not hang there.
TEST_F(LevelPlayTest, WalkingBackToTheShaftOfLevel45TheHeroFallsIn) {
    for (float nudge : {0.f, -0.25f, -0.5f, -0.95f}) {
        SCOPED_TRACE(nudge);
        Load(45);
        Hold(2.5, Held(0, 0));
        Hold(2.0, Held(-1, 0));  // to the ladder and down into the corridor
        Hold(2.9, Held(0, -1));
        Hold(1.6, Held(-1, 0));  // under the shaft: punch out the plug
        Hold(0.3, Held(0, 1, {"Fire1"}));
        Hold(0.3, Held(0, 0));
        Hold(1.6, Held(1, 0));  // back up and shift the charge into the shaft
        Hold(2.9, Held(0, 1));
        Hold(0.4, Held(-1, 0));
        Hold(0.2, Held(-1, 0, {"Fire3"}));
        Hold(2.8, Held(0, 0));
        ASSERT_GT(Hero().y, 7.5f) << "on the top floor";
        Hold(2.0 / 60, Held(nudge, 0));
        Hold(0.5, Held(0, 0));
        Hold(3, Held(-1, 0));
        Hold(1, Held(0, 0));
        EXPECT_LT(Hero().y, 7) << "hangs at the shaft's top at x " << Hero().x;
    }
}

TEST_F(LevelPlayTest, HoldingPunchAloneStopsTheWalkingHero) {
    Load(1);
    Hold(0.5, Held(0, 0));
    Hold(1, Held(1, 0));
    Hold(1.0 / 60, Held(0, 0, {"Fire1"}));
    float stopped = Hero().x;
    Hold(5, Held(0, 0, {"Fire1"}));
    EXPECT_NEAR(Hero().x, stopped, 0.05f);
}

// The play area is the level's width in any window: the view is
// letterboxed and the borders stand wholly outside columns 0 and 19.
TEST_F(LevelPlayTest, TheBordersHoldTheHeroInsideTheLevelInAnyWindowShape) {
    struct Window {
        int w, h;
    } windows[] = {{1280, 720}, {2560, 1080}, {3840, 1080}, {1024, 1024}, {800, 1280}};
    for (const Window& win : windows) {
        SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h));
        Load(1, win.w, win.h);
        EXPECT_EQ(test->Find("Borders/Border A")->Position().x, 20);
        EXPECT_EQ(test->Find("Borders/Border B")->Position().x, -1);
        const engine::Camera* cam = engine::Camera::Main();
        ASSERT_NE(cam, nullptr);
        EXPECT_FLOAT_EQ(cam->ViewportToWorld({0, 0}).x, -0.5f);
        EXPECT_FLOAT_EQ(cam->ViewportToWorld({1, 1}).x, 19.5f);
        Hold(0.5, Held(0, 0));
        Hold(12, Held(1, 0));
        EXPECT_NEAR(Hero().x, 19.2f, 0.05f) << "against the right border, in column 19";
        EXPECT_GT(Hero().y, 4.5f) << "on the floor";
        Hold(12, Held(-1, 0));
        EXPECT_NEAR(Hero().x, -0.2f, 0.05f) << "against the left border, in column 0";
    }
}

TEST_F(LevelPlayTest, BlocksInTheEdgeColumnsFall) {
    // Level 1's bottom rows are ground; a block dropped into the air of
    // column 0 or 19 lands on the floor at y = 5.
    for (float x : {0.0f, 19.0f}) {
        SCOPED_TRACE(x);
        Load(1);
        Hold(0.5, Held(0, 0));
        engine::SceneObject* block = test->runtime().scenes->Instantiate("block", {x, 8, 0});
        ASSERT_NE(block, nullptr);
        block->GetComponentInChildren<MoveBlock>()->SetDetectionActive();
        Hold(3, Held(0, 0));
        EXPECT_EQ(block->Position(), engine::Vec3(x, 5, 0));
    }
}

TEST_F(LevelPlayTest, NothingFallsForEverBelowTheLevel) {
    Load(1);
    Hold(0.5, Held(0, 0));
    engine::SceneObject* hero = test->Find("Grid/Player");
    engine::SceneObject* block = test->runtime().scenes->Instantiate("block", {30, 3, 0});
    ASSERT_NE(block, nullptr);
    block->GetComponentInChildren<MoveBlock>()->SetDetectionActive();
    engine::Ref<engine::SceneObject> blockRef(block);
    engine::Ref<engine::SceneObject> heroRef(hero);
    hero->SetPosition({30, 5, 0});  // outside the borders, over nothing
    // Held frame by frame: the hero's object goes with the reload its fall causes.
    float lowest = hero->Position().y;
    for (int frame = 0; frame < 180 && heroRef; ++frame) {
        lowest = std::min(lowest, heroRef->Position().y);
        Hold(1.0f / 60.0f, Held(0, 0));
    }
    EXPECT_LT(lowest, -2) << "the hero fell below the level";
    EXPECT_FALSE(blockRef) << "a block below the level is removed";
    Hold(2, Held(0, 0));
    EXPECT_EQ(Log::Count("Loaded scene 1 \"Level 1\""), 1) << "the fallen hero died and the level reloaded";
}

}  // namespace
