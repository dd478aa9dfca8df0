// The global and personal time displays of the shipped level frame racing
// the running level time.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/interface/LocalizationToken.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/Slider.h"
#include "engine/interface/TextLabel.h"
#include "levels/LevelController.h"
#include "records/GlobalBestTimeConnector.h"
#include "records/GlobalTimeSlider.h"
#include "records/PersonalTimeSlider.h"
#include "records/PlayerPrefsController.h"
#include "support/TestRuntime.h"

using engine::Log;
using nlohmann::json;

namespace {

constexpr const char* GLOBAL = "Level Frame/Global Time";
constexpr const char* PERSONAL = "Level Frame/Personal Time";

// A scene with one LevelController object beside the level_frame prefab, advanced by one frame so
// that its displays can be read as soon as the constructor returns. The helpers look objects up by
// path and dereference the result at once, so a path must exist in the scene.
struct Frame {
    TestRuntime test;
    // A stored personal best (< 0: none) is in place before the scene starts.
    explicit Frame(int levelID = 5, float personalBest = -1) {
        if (personalBest >= 0) PlayerPrefsController::SetPersonalBestTime(levelID, personalBest);
        json level = {{"name", "Level"}, {"components", json::array({{{"type", "LevelController"}}})}};
        EXPECT_TRUE(test.BuildScene({{"objects", json::array({level, {{"prefab", "level_frame"}}})}}, "Level", levelID));
        test.Frames(1);
    }
    LevelController& Controller() { return *test.Find("Level")->GetComponent<LevelController>(); }
    engine::SceneObject& Obj(const char* path) { return *test.Find(path); }
    float X(const char* path) { return Obj(path).GetComponent<engine::RectTransform>()->anchoredPosition.x; }
    float Value(const char* path) { return Obj(path).GetComponent<engine::Slider>()->Value(); }
    // Feeds the three values in the order name, time, available flag. No frame runs in between, so
    // whatever a test sees straight after this call was done inside the setters.
    void Global(const std::string& name, float time) {
        Controller().SetGlobalName(name);
        Controller().SetGlobalTime(time);
        Controller().SetGlobalTimeAvailable();
    }
};

TEST(GlobalTimeSlider, RacesToTheGlobalBestThenSlidesOutOnce) {
    // The flag is static and outlives the test. The last line sets it back to false, which the
    // offline case further down depends on.
    GlobalBestTimeConnector::isOnline = true;  // as after the find that brought the values
    Frame f;
    const float rest = f.X(GLOBAL);
    const float out = f.X("Level Frame/Global Time Out");
    f.Global("Holder", 10);
    EXPECT_TRUE(Log::Contains("Global Best Time: Holder;10"));
    f.Controller().SetSceneActive();
    // The seconds are running totals, and the loop plays only the difference to the step before:
    // 5, then 4.9, 0.15 and 1.15. At 10.05 the value has stopped at the best time of 10 and the
    // display has just begun to move; at 11.2 the slide is over.
    struct Step {
        double seconds;  // of play since the timer started
        float value;
        bool moving;  // left its rest place
    } steps[] = {{5, 5, false}, {9.9, 9.9f, false}, {10.05, 10, true}, {11.2, 10, true}};
    double played = 0;
    for (const Step& s : steps) {
        f.test.Seconds(s.seconds - played);
        played = s.seconds;
        EXPECT_NEAR(f.Value(GLOBAL), s.value, 0.02f) << s.seconds;
        // The comparison is exact on purpose: until the best time is reached the position must not
        // change at all.
        EXPECT_EQ(f.X(GLOBAL) != rest, s.moving) << s.seconds;
    }
    EXPECT_FLOAT_EQ(f.X(GLOBAL), out) << "the slide takes one second";
    EXPECT_FALSE(f.Obj(GLOBAL).GetComponent<GlobalTimeSlider>()->isActive);
    f.test.Seconds(3);
    EXPECT_FLOAT_EQ(f.X(GLOBAL), out) << "it does not move again";
    GlobalBestTimeConnector::isOnline = false;
}

TEST(GlobalTimeSlider, HolderLineShowsNameAndTimeToTwoDecimals) {
    // 12.345f is stored slightly above 12.345, so it rounds up to 12.35.
    EXPECT_EQ(GlobalTimeSlider::HolderText("Holder", 12.345f), "Holder: 12.35s");
    Frame f;
    f.Global("Holder", 12.345f);
    // The label is read without running another frame, so the setters themselves must have brought
    // the text up to date.
    EXPECT_EQ(f.Obj("Level Frame/Global Time/Holder").GetComponent<engine::TextLabel>()->DisplayText(), "Holder: 12.35s");
}

TEST(GlobalTimeSlider, DeactivateHidesItForTheRestOfTheLevel) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. Each one receives the
        // Frame built for its own case, so no hidden display carries over from one case to the
        // next.
        void (*when)(Frame&);
    } cases[] = {
        {"the server has no record", [](Frame& f) { f.Controller().SetGlobalTimeOff(); }},
        {"the server is offline for 3 s", [](Frame& f) { f.test.Seconds(3.1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        // The offline case does nothing but let time pass, 0.1 s beyond the limit, with isOnline
        // still false.
        c.when(f);
        EXPECT_FALSE(f.Obj(GLOBAL).ActiveSelf());
        f.Global("Late", 10);  // values after the hide do not bring it back
        f.test.Seconds(0.5);
        EXPECT_FALSE(f.Obj(GLOBAL).ActiveSelf());
    }
}

TEST(PersonalTimeSlider, ShowsTheStoredBestAndSlidesOutWhenReached) {
    Frame f(5, 2.5f);
    EXPECT_TRUE(f.Obj(PERSONAL).ActiveSelf());
    auto* token = f.Obj("Level Frame/Personal Time/Title/LOCALBESTTIME").GetComponent<engine::LocalizationToken>();
    EXPECT_EQ(token->Value(), "2.5");
    const float rest = f.X(PERSONAL);
    f.Controller().SetSceneActive();
    // Total play time goes 2.4, 2.6, 3.6 against a best of 2.5: just before it, just after it, and
    // more than the one second of the slide after it.
    f.test.Seconds(2.4);
    EXPECT_EQ(f.X(PERSONAL), rest);
    f.test.Seconds(0.2);
    EXPECT_NE(f.X(PERSONAL), rest);
    f.test.Seconds(1);
    EXPECT_FLOAT_EQ(f.X(PERSONAL), f.X("Level Frame/Personal Time Out"));
}

TEST(PersonalTimeSlider, WithoutABestItHidesAndLogs) {
    // Level 6 gets no best, since the default of -1 stores nothing and the other tests here store
    // one only for levels 5 and 7.
    Frame f(6);
    EXPECT_FALSE(f.Obj(PERSONAL).ActiveSelf());
    EXPECT_EQ(Log::Count("Personal Time OFF"), 1);
}

TEST(PersonalTimeSlider, WithoutTheTokenObjectItStillRaces) {
    // The scene is built by hand because the prefab would bring the token object along. The
    // display here has only a Slider and the PersonalTimeSlider.
    TestRuntime test;
    PlayerPrefsController::SetPersonalBestTime(7, 1.0f);
    json level = {{"name", "Level"}, {"components", json::array({{{"type", "LevelController"}}})}};
    json display = {
        {"name", "Display"},
        {"components", json::array({{{"type", "Slider"}, {"interactable", false}}, {{"type", "PersonalTimeSlider"}}})}};
    json canvas = {{"name", "Canvas"}, {"components", json::array({{{"type", "Canvas"}}})}, {"children", json::array({display})}};
    ASSERT_TRUE(test.BuildScene({{"objects", json::array({level, canvas})}}, "Level", 7));
    test.Frames(1);
    auto& lc = *test.Find("Level")->GetComponent<LevelController>();
    lc.SetSceneActive();
    test.Seconds(0.5);
    // Half a second into a best of 1.0 the slider stands midway, and the component must still be
    // active because the best is not reached yet.
    EXPECT_NEAR(test.Find("Canvas/Display")->GetComponent<engine::Slider>()->Value(), 0.5f, 0.02f);
    EXPECT_TRUE(test.Find("Canvas/Display")->GetComponent<PersonalTimeSlider>()->isActive);
}

}  // namespace
