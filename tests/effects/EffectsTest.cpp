/*
 * Runs effect components inside small scenes built from JSON and checks what they did to
 * positions, colours, lights and sounds after a chosen amount of game time. A test builds a scene,
 * advances the runtime by frames or seconds, then reads the changed components. Time scale is the
 * state these tests share through the fixture: setting it to zero separates effects that follow
 * scaled time from the camera shake, which runs on real time. Most waits stop just before or just
 * after a known duration, so changing a duration in a scene means changing the waits that follow
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/SFXManager.h"
#include "effects/CameraShake.h"
#include "effects/FadeEffect.h"
#include "effects/FadeSprite.h"
#include "effects/FadeTMP.h"
#include "effects/WinEffect.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "records/PlayerPrefsController.h"
#include "support/TestRuntime.h"

using engine::Vec3;
using nlohmann::json;

namespace {

// Holds one runtime per test. GoogleTest makes a new fixture object for each test, so a time scale
// or scene left behind by one does not reach the next.
class EffectsTest : public ::testing::Test {
protected:
    // Wraps the array as the scene's object list and returns its first root, so the array needs at
    // least one object. Tests with several objects ignore the result and look them up by name.
    engine::SceneObject& Build(const json& objects) {
        EXPECT_TRUE(test.BuildScene({{"objects", objects}}));
        return *test.scene().Roots().front();
    }
    // Scale 0 stops scaled time while frames keep being run; scale 1 is normal speed.
    void Frozen(bool frozen) { test.runtime().time.timeScale = frozen ? 0.0f : 1.0f; }
    TestRuntime test;
};

TEST_F(EffectsTest, ShakeRunsOnRealTimeAndEndsExactlyAtRest) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "running");
        engine::SceneObject& cam = Build({{{"name", "Main Camera"},
                                           {"position", {4, 5, -10}},
                                           {"components", {{{"type", "Camera"}}, {{"type", "CameraShake"}}}}}});
        test.Frames(2);
        Frozen(frozen);
        CameraShake::Shake(0.5f, 0.3f);
        // The shake lasts 0.5 s, so at 0.4 s it must still be displacing the camera. In the second
        // pass the time scale is 0, and a shake on scaled time would never progress to its end.
        test.Seconds(0.4);
        Vec3 during = cam.LocalPosition();
        EXPECT_NE(during, Vec3(4, 5, -10));
        Vec3 d = during - Vec3(4, 5, -10);
        // Compares squared lengths, which needs no square root: the offset may not exceed the
        // strength of 0.3, with a small allowance for rounding.
        EXPECT_LE(d.x * d.x + d.y * d.y + d.z * d.z, 0.3f * 0.3f + 1e-5f);
        // Brings the total to 0.55 s, past the 0.5 s duration. The comparison after it is exact,
        // so small leftovers from the last offset would fail.
        test.Seconds(0.15);
        EXPECT_EQ(cam.LocalPosition(), Vec3(4, 5, -10));
        Frozen(false);
    }
}

TEST_F(EffectsTest, NewShakeRestsWhereTheCameraIsAtThatMoment) {
    engine::SceneObject& cam =
        Build({{{"name", "Main Camera"}, {"components", {{{"type", "Camera"}}, {{"type", "CameraShake"}}}}}});
    test.Frames(2);
    CameraShake::Shake(1, 0.5f);
    test.Seconds(0.2);
    Vec3 displaced = cam.LocalPosition();
    CameraShake::Shake(0.3f, 0.1f);
    // The first shake is 0.2 s into its 1 s, so the camera is off its original place. The second
    // shake takes that displaced spot as its rest position, not the origin.
    EXPECT_EQ(CameraShake::instance->_restPos, displaced);
    // Outlasts the second shake of 0.3 s but ends 0.6 s after the first began. The first would
    // still be moving the camera then, so an exact match also shows that it was replaced.
    test.Seconds(0.4);
    EXPECT_EQ(cam.LocalPosition(), displaced);
}

TEST_F(EffectsTest, DestroyOverTimeCountsFromEachEnabling) {
    engine::SceneObject& obj =
        Build({{{"name", "Spark"}, {"components", {{{"type", "DestroyOverTime"}, {"destroyInSeconds", 1}}}}}});
    // The reference turns false once the object is destroyed. The plain reference obj must not be
    // used after that point.
    engine::Ref<engine::SceneObject> spark = &obj;
    test.Seconds(0.6);
    obj.SetActive(false);
    // Two seconds switched off are twice the lifetime, yet the object must survive, because
    // inactive time is not counted.
    test.Seconds(2);
    ASSERT_TRUE(spark);
    obj.SetActive(true);
    // Had the count resumed from the earlier 0.6 s, the object would be gone at 1.5 s. Surviving
    // 0.9 s shows that enabling restarts it.
    test.Seconds(0.9);
    EXPECT_TRUE(spark);
    Frozen(true);
    test.Seconds(1);  // scaled time
    EXPECT_TRUE(spark);
    Frozen(false);
    // The frozen second added nothing, so the count goes from 0.9 s to 1.05 s and passes the limit
    // of 1 s.
    test.Seconds(0.15);
    EXPECT_FALSE(spark);
}

TEST_F(EffectsTest, RotateAndSkyMoveOnScaledTime) {
    Build({{{"name", "Gear"}, {"components", {{{"type", "Rotate"}, {"rotationSpeed", 90}}}}},
           {{"name", "Cloud"}, {"position", {1, 2}}, {"components", {{{"type", "Sky"}, {"windSpeed", -0.5}}}}}});
    // The baselines are read after this frame, so movement during start-up does not enter the
    // measured differences.
    test.Frames(1);  // start
    engine::SceneObject& gear = *test.Find("Gear");
    engine::SceneObject& cloud = *test.Find("Cloud");
    float r0 = gear.LocalRotation(), x0 = cloud.Position().x;
    test.Seconds(1);
    EXPECT_NEAR(gear.LocalRotation() - r0, 90, 1e-3);
    EXPECT_NEAR(cloud.Position().x - x0, -0.5, 1e-4);
    EXPECT_EQ(cloud.Position().y, 2);
    Frozen(true);
    float r1 = gear.LocalRotation(), x1 = cloud.Position().x;
    test.Seconds(1);
    EXPECT_EQ(gear.LocalRotation(), r1);
    EXPECT_EQ(cloud.Position().x, x1);
}

TEST_F(EffectsTest, FadeSpriteStartsHiddenAndFadesToItsSceneOpacity) {
    Build({{{"name", "Picture"}, {"components", {{{"type", "Sprite"}, {"color", {1, 1, 1, 0.7}}}, {{"type", "FadeSprite"}}}}}});
    test.Frames(1);
    auto& fade = *test.Find("Picture")->GetComponent<FadeSprite>();
    auto& sprite = *test.Find("Picture")->GetComponent<engine::Sprite>();
    // The opacity written in the scene becomes the fade's target, while the sprite itself is set
    // to 0.
    EXPECT_FLOAT_EQ(fade.baseAlpha, 0.7f);
    EXPECT_EQ(sprite.Alpha(), 0);
    fade.ShowSprite();
    test.Seconds(0.25);
    // InSine: slow at first, so below the linear midpoint.
    EXPECT_GT(sprite.Alpha(), 0);
    // 0.35 is half of the 0.7 target. A sine ease-in gives 1 - cos(45°), about 0.29, at its
    // midpoint, so the expected opacity is near 0.21.
    EXPECT_LT(sprite.Alpha(), 0.35f);
    test.Seconds(0.3);
    EXPECT_FLOAT_EQ(sprite.Alpha(), 0.7f);
    fade.HideSprite();
    test.Seconds(0.55);
    EXPECT_EQ(sprite.Alpha(), 0);
}

TEST_F(EffectsTest, FadeTMPFadesInOnEveryEnabling) {
    Build({{{"name", "Text"},
            {"components",
             {{{"type", "TextLabel"}, {"text", "Hi"}, {"color", {0.2, 0.4, 0.6, 1}}},
              {{"type", "FadeTMP"}, {"fadeSeconds", 2}}}}}});
    engine::SceneObject& obj = *test.Find("Text");
    auto& label = *obj.GetComponent<engine::TextLabel>();
    test.Frames(1);
    // One frame of a two-second fade leaves the text almost transparent, although the scene gave
    // it an opacity of 1.
    EXPECT_LT(label.color.a, 0.05f);
    EXPECT_FLOAT_EQ(label.color.r, 0.2f);
    test.Seconds(2);
    EXPECT_FLOAT_EQ(label.color.a, 1);
    obj.SetActive(false);
    // Switching off and on without a frame between must still restart the fade from transparent.
    obj.SetActive(true);
    test.Frames(1);
    EXPECT_LT(label.color.a, 0.05f);
    test.Seconds(2);
    EXPECT_FLOAT_EQ(label.color.a, 1);
    // The whole colour is compared, so a fade that altered red, green or blue, or lost opacity on
    // the second run, would show here.
    EXPECT_EQ(label.color, engine::Color(0.2f, 0.4f, 0.6f, 1));
}

TEST_F(EffectsTest, FadeEffectLightsUpHalfwayAndFreezesOnFadeOut) {
    // Built switched off so the fade states exist before the first enabling.
    engine::SceneObject& hero = Build({{{"name", "Hero"},
                                        {"active", false},
                                        {"components",
                                         {{{"type", "Sprite"}},
                                          {{"type", "Animator"}},
                                          {{"type", "RigidBody"}},
                                          {{"type", "BoxCollider"}},
                                          {{"type", "FadeEffect"}, {"entityLight", "Hero/Light"}}}},
                                        {"children", {{{"name", "Light"}, {"components", {{{"type", "Light2D"}}}}}}}}});
    auto& animator = *hero.GetComponent<engine::Animator>();
    // The controller is loaded while the hero is inactive. Enabling it then finds the fade-in
    // state, whose length of 1.2 s sets the halfway point used below.
    ASSERT_TRUE(animator.LoadController({{"default", "Idle"},
                                         {"states",
                                          {{"Idle", {{"length", 1}}},
                                           {"Tuffin_FadeIn", {{"length", 1.2}, {"alpha", {0, 1}}}},
                                           {"Tuffin_FadeOut", {{"length", 1}, {"alpha", {1, 0}}}}}}},
                                        "test"));
    engine::Light2D& light = *hero.Find("Light")->GetComponent<engine::Light2D>();
    hero.SetActive(true);
    EXPECT_EQ(animator.CurrentState(), "Tuffin_FadeIn");
    test.Frames(1);
    EXPECT_EQ(light.Intensity(), 0);
    // Together with the frame before, about 0.57 s have passed, just short of 0.6 s. The next wait
    // of 0.2 s crosses that point.
    test.Seconds(0.55);
    EXPECT_EQ(light.Intensity(), 0);  // dark until half the fade-in (0.6 s)
    test.Seconds(0.2);
    EXPECT_GT(light.Intensity(), 0);
    test.Seconds(2);
    EXPECT_FLOAT_EQ(light.Intensity(), 1);

    auto& body = *hero.GetComponent<engine::RigidBody>();
    // The body gets a velocity first; otherwise an unchanged position a second later would not
    // prove that fading out stops movement.
    body.SetVelocity({1, 2});
    hero.GetComponent<FadeEffect>()->FadeOut();
    EXPECT_EQ(animator.CurrentState(), "Tuffin_FadeOut");
    Vec3 at = hero.Position();
    test.Seconds(1);
    EXPECT_EQ(hero.Position(), at);
}

TEST_F(EffectsTest, WinEffectPlaysTheWinSoundAndCopiesItsTemplateHere) {
    // Turns the sound effect preference on before the scene exists, since the test expects a sound
    // object to appear.
    PlayerPrefsController::SetToggleSFX(1);
    Build({{{"name", "Audio"}, {"components", {{{"type", "SFXManager"}}}}},
           {{"name", "Win"}, {"position", {2, 3}}, {"components", {{{"type", "WinEffect"}, {"winVFXTemplate", "win_vfx"}}}}}});
    test.Frames(1);
    test.Find("Win")->GetComponent<WinEffect>()->PlayWinEffect();
    engine::SceneObject* sound = nullptr;
    engine::SceneObject* vfx = nullptr;
    // Both results are new root objects, present without running another frame. The sound is
    // recognised by its fixed name, the visual effect by its particle system.
    for (auto& r : test.scene().Roots()) {
        if (r->name == SFXManager::ONE_SHOT_NAME) sound = r.get();
        if (r->GetComponent<engine::ParticleSystem>()) vfx = r.get();
    }
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetComponent<engine::AudioSource>()->clip, "win");
    ASSERT_NE(vfx, nullptr);
    EXPECT_EQ(vfx->Position(), Vec3(2, 3));
    EXPECT_EQ(vfx->LocalRotation(), 0);
}

// Every template the scenes use for sound, music and effects builds cleanly.
TEST(EffectTemplates, BuildWithoutFaults) {
    for (const char* name : {"sfx_manager", "music_levels", "music_start", "music_story", "game_background", "clouds",
                             "object_destroyer", "win_effect", "win_vfx"}) {
        SCOPED_TRACE(name);
        // A new runtime per template keeps the objects of one from affecting the next.
        TestRuntime test;
        ASSERT_TRUE(test.BuildScene({{"objects", {{{"prefab", name}}}}}));
        test.Frames(2);
        // GoogleTest evaluates the streamed message only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(engine::Log::Lines().empty()) << engine::Log::Lines().front();
    }
}

}  // namespace
