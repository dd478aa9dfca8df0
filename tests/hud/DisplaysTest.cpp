// The level banner, the version labels, the growing and sliding interface
// elements, and the running / finish time display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/Localization.h"
#include "engine/interface/LocalizationToken.h"
#include "engine/interface/RectTransform.h"
#include "engine/interface/TextLabel.h"
#include "engine/interface/UiSystem.h"
#include "hud/DiplayCurrentLevel.h"
#include "hud/DisplayVersion.h"
#include "hud/LabelToken.h"
#include "hud/LevelTimeDisplay.h"
#include "levels/LevelController.h"
#include "records/PlayerPrefsController.h"
#include "support/TestRuntime.h"

using nlohmann::json;

namespace {

// The size is fixed at 300 by 80 canvas units, so a test's expected positions depend on the
// anchored position alone.
json Rect(float x, float y) { return {{"type", "RectTransform"}, {"anchoredPosition", {x, y}}, {"sizeDelta", {300, 80}}}; }
// Wraps the elements under one root named "Canvas", which is why the object paths in the tests
// that use it start with "Canvas/". The array is taken by value so that it can be moved into the
// result.
json Canvas(json children) {
    return {{"name", "Canvas"}, {"components", json::array({{{"type", "Canvas"}}})}, {"children", std::move(children)}};
}
// Both lookups are dereferenced unchecked: the path must name an existing object that carries a
// TextLabel itself, not on a child.
engine::TextLabel& Label(TestRuntime& t, const std::string& path) { return *t.Find(path)->GetComponent<engine::TextLabel>(); }
float Y(TestRuntime& t, const std::string& path) {
    return t.Find(path)->GetComponent<engine::RectTransform>()->anchoredPosition.y;
}

// The banner's height is sampled along its whole life: above its place at once, down at rest, then
// up again. The level number is checked at the end, when the banner is already out of view.
TEST(DiplayCurrentLevel, DropsInShowsTheLevelAndRisesOutAfterItsSeconds) {
    TestRuntime t;
    // The behaviour sits on the child label but moves the object named by parentPosition, so the
    // heights below are read from Banner and the text from Label. The label starts with just
    // "Ebene", which shows that the number is added to the existing text.
    json banner = {
        {"name", "Banner"},
        {"components", json::array({Rect(0, 400)})},
        {"children",
         json::array({{{"name", "Label"},
                       {"components", json::array({{{"type", "TextLabel"}, {"text", "Ebene"}},
                                                   {{"type", "DiplayCurrentLevel"}, {"parentPosition", "Canvas/Banner"}}})}}})}};
    json doc = {{"objects", json::array({Canvas(json::array({banner}))})}};
    ASSERT_TRUE(t.BuildScene(doc, "Level 12", 12));
    // No frame has run yet, so the offset must be applied while the scene is being built: 400 +
    // 200 = 600. Otherwise the banner would be seen at its resting place before dropping in.
    EXPECT_FLOAT_EQ(Y(t, "Canvas/Banner"), 600) << "200 canvas units above its place at once";
    // The samples keep clear of the moving phases: down by 0.6 s, still down at 4.9 s, gone by 5.6
    // s. The one at 8 s shows that it does not come back.
    struct Step {
        double at;  // seconds since the scene started
        float y;
    } steps[] = {{0.6, 400}, {4.9, 400}, {5.6, 600}, {8, 600}};
    double now = 0;
    for (const Step& s : steps) {
        // Seconds() advances by a duration while the table holds absolute times, so only the
        // difference is run: 0.6 s first, then 4.9 - 0.6 = 4.3 s.
        t.Seconds(s.at - now);
        now = s.at;
        EXPECT_NEAR(Y(t, "Canvas/Banner"), s.y, 0.01f) << s.at;
    }
    EXPECT_EQ(Label(t, "Canvas/Banner/Label").DisplayText(), "Ebene 12");
    EXPECT_TRUE(t.Find("Canvas/Banner")->ActiveSelf()) << "it stays active, out of view";
}

TEST(DiplayCurrentLevel, ATranslatedBannerTakesTheNumberAsItsToken) {
    TestRuntime t;
    // This label has a message id instead of a plain text, and a child named LEVEL that holds a
    // token. It also names itself as parentPosition, so the object that slides and the object that
    // shows the number are the same.
    json label = {
        {"name", "Label"},
        {"components", json::array({Rect(0, 0),
                                    {{"type", "TextLabel"}, {"message", "hud.level.banner"}},
                                    {{"type", "DiplayCurrentLevel"}, {"parentPosition", "Canvas/Label"}}})},
        {"children", json::array({{{"name", "LEVEL"}, {"components", json::array({{{"type", "LocalizationToken"}}})}}})}};
    ASSERT_TRUE(t.BuildScene({{"objects", json::array({Canvas(json::array({label}))})}}, "Level 3", 3));
    t.Seconds(0.1);
    // The token receives the bare number, without the word "Level" from the scene's name, because
    // the translated text supplies the words around it.
    EXPECT_EQ(t.Find("Canvas/Label/LEVEL")->GetComponent<engine::LocalizationToken>()->Value(), "3");
    EXPECT_EQ(Label(t, "Canvas/Label").message, "hud.level.banner") << "the label stays translated";
}

// Covers two ways of showing the version: DisplayVersion completes the label on its own object
// after a short delay, while DisplayPrototypeInfo fills two other labels, found by path, at once.
TEST(VersionLabels, CarryTheBuildsVersion) {
    TestRuntime t;
    const std::string version = engine::App().version;
    // rfind with position 0 can match only at the very start, so this is a "starts with" test; a
    // version such as "1.0.2" contains "0." but would fail it.
    EXPECT_EQ(version.rfind("0.", 0), 0u) << "the project version comes first: " << version;
    json labels = json::array({
        {{"name", "Version"},
         {"components", json::array({{{"type", "TextLabel"}, {"text", "Version"}}, {{"type", "DisplayVersion"}}})}},
        {{"name", "Proto"},
         {"components",
          json::array({{{"type", "DisplayPrototypeInfo"}, {"levelText", "Canvas/Scene"}, {"versionText", "Canvas/V"}}})}},
        {{"name", "Scene"}, {"components", json::array({{{"type", "TextLabel"}}})}},
        {{"name", "V"}, {"components", json::array({{{"type", "TextLabel"}}})}},
    });
    ASSERT_TRUE(t.BuildScene({{"objects", json::array({Canvas(labels)})}}, "Level 7", 7));
    // Read before the first frame: both labels started without a text and must be filled by the
    // time BuildScene returns.
    EXPECT_EQ(Label(t, "Canvas/V").text, "v" + version);
    EXPECT_EQ(Label(t, "Canvas/Scene").text, "Level 7");
    EXPECT_EQ(Label(t, "Canvas/Version").text, "Version") << "completed only after 0.01 s";
    // Two frames are enough to pass the 0.01 s delay. The authored "Version" is then kept as the
    // prefix of the finished text.
    t.Frames(2);
    EXPECT_EQ(Label(t, "Canvas/Version").text, "Version: " + version);
}

TEST(ResizeUIOnStart, IsOpaqueAtHalfTimeWhileStillGrowing) {
    TestRuntime t;
    // The authored scale of 2 is the size to grow to, and the linear ease over 2 s makes the
    // expected size easy to compute. The authored alpha of 0.3 is not restored: the image ends
    // fully opaque.
    json image = {{"name", "Image"},
                  {"scale", {2, 2, 1}},
                  {"components", json::array({Rect(0, 0),
                                              {{"type", "Image"}, {"color", {1, 0.5, 0.5, 0.3}}},
                                              {{"type", "ResizeUIOnStart"}, {"easeFunction", "Linear"}, {"tweenDuration", 2}}})}};
    ASSERT_TRUE(t.BuildScene({{"objects", json::array({Canvas(json::array({image}))})}}));
    auto& obj = *t.Find("Canvas/Image");
    auto& img = *obj.GetComponent<engine::Image>();
    // Alpha and scale must both be zero before the first frame, or the image would flash at full
    // size once.
    EXPECT_EQ(img.color.a, 0);
    EXPECT_EQ(obj.LocalScale(), engine::Vec3(0, 0, 0));
    // Just past the middle of the 2 s tween. Linear growth gives 2 * 1.02 / 2 = 1.02, within the
    // 0.05 allowed around 1, while the alpha has already reached its end value.
    t.Seconds(1.02);
    EXPECT_FLOAT_EQ(img.color.a, 1);
    EXPECT_NEAR(obj.LocalScale().x, 1, 0.05f) << "half grown";
    // 2.07 s in all, past the end of the tween, so the scale must be exactly the authored one and
    // not merely close to it.
    t.Seconds(1.05);
    EXPECT_EQ(obj.LocalScale(), engine::Vec3(2, 2, 1));
    // The fade drives only the alpha; the authored red and green have to survive it.
    EXPECT_EQ(img.color.r, 1);
    EXPECT_EQ(img.color.g, 0.5f);
}

TEST(TweenUIPosOnStart, SlidesInFromTheReferenceFrameEachActivation) {
    TestRuntime t;
    json elements = json::array({
        {{"name", "Ref"}, {"components", json::array({Rect(-500, 0)})}},
        {{"name", "Panel"},
         {"components", json::array({Rect(100, 50),
                                     {{"type", "TweenUIPosOnStart"},
                                      {"easeFunction", "Linear"},
                                      {"tweenDuration", 1},
                                      {"tweenStartTransform", "Canvas/Ref"}}})}},
    });
    ASSERT_TRUE(t.BuildScene({{"objects", json::array({Canvas(elements)})}}));
    // The reference is kept over the deactivation below, since switching the object off and on
    // does not replace its components.
    auto& rect = *t.Find("Canvas/Panel")->GetComponent<engine::RectTransform>();
    // The rest point (100, 50) taken in Ref's frame lies 500 units left of it.
    EXPECT_EQ(rect.anchoredPosition, engine::Vec2(-400, 50));
    // Slightly longer than the 1 s tween, so the panel has landed exactly on its authored
    // position.
    t.Seconds(1.05);
    EXPECT_EQ(rect.anchoredPosition, engine::Vec2(100, 50));
    // Activating again must restart the slide from the same point, at once and without a frame in
    // between. The start is derived from the rest point, so repeated activations do not drift.
    t.Find("Canvas/Panel")->SetActive(false);
    t.Find("Canvas/Panel")->SetActive(true);
    EXPECT_EQ(rect.anchoredPosition, engine::Vec2(-400, 50));
}

TEST(LevelTimeDisplay, RunningTimeInSecondsAndTheFinishWithItsPersonalBest) {
    // Running time is cut to whole seconds, not rounded: 0.99 shows "0" and 59.99 shows "59".
    // There is no minutes part, so 60 stays "60".
    struct Shown {
        float seconds;
        const char* text;
    } running[] = {{0, "0"}, {0.99f, "0"}, {12.349f, "12"}, {59.99f, "59"}, {60, "60"}};
    for (const Shown& s : running) EXPECT_EQ(LevelTimeDisplay::RunningText(s.seconds), s.text) << s.seconds;

    // Without a stored best any time is a new one, even 9 against the unused 0 in the first row.
    // With one stored, the new time must be strictly lower: 9.99 beats 10, but an equal 10 does
    // not.
    struct Best {
        bool hasBest;
        float best, time;
        bool newBest;
    } bests[] = {{false, 0, 9, true}, {true, 10, 9.99f, true}, {true, 10, 10, false}, {true, 10, 11, false}};
    for (const Best& b : bests)
        EXPECT_EQ(LevelTimeDisplay::IsNewPersonalBest(b.hasBest, b.best, b.time), b.newBest) << b.best << " " << b.time;

    TestRuntime t;
    // Stored under level 4, the number the scene is built with, and slow enough that the run of
    // under 2 s below beats it.
    PlayerPrefsController::SetPersonalBestTime(4, 3.0f);
    json level = {{"name", "Level"}, {"components", json::array({{{"type", "LevelController"}}})}};
    ASSERT_TRUE(t.BuildScene({{"objects", json::array({level, {{"prefab", "level_frame"}}})}}, "Level 4", 4));
    t.Frames(1);
    auto& lc = *t.Find("Level")->GetComponent<LevelController>();
    auto& label = Label(t, "Level Frame/Time/Label");
    auto& token = *t.Find("Level Frame/Time/Label/TIME")->GetComponent<engine::LocalizationToken>();
    // The clock is started by hand here; the scene has no LevelStart to do it. The 1.26 s that
    // follow show as "1".
    lc.SetSceneActive();
    t.Seconds(1.26);
    EXPECT_EQ(label.message, "hud.time");
    EXPECT_EQ(token.Value(), "1");
    // The revision tells whether the token was written again, which comparing values cannot. The
    // 30 frames have to end before the run reaches 2 s, where a change would be right; the finish
    // time of 1.77 shows that they do.
    const uint64_t revision = token.Revision();
    t.Frames(30);
    EXPECT_EQ(token.Revision(), revision) << "the text changes once a second, not every frame";
    lc.LevelComplete();
    // The display needs a frame after the finish to switch its message. The time then appears with
    // hundredths instead of whole seconds.
    t.Frames(1);
    EXPECT_EQ(label.message, "hud.finish.time");
    EXPECT_EQ(token.Value(), "1.77");
    // 1.77 is below the stored 3.0, so the personal best notice has to be on.
    EXPECT_TRUE(t.Find("Level Frame/Time/Best")->ActiveSelf());
}

}  // namespace

namespace {

// "{NAME}" placeholders of a translated text.
std::vector<std::string> Placeholders(const std::string& text) {
    // "{A} and {B}" gives A and B, in order and with duplicates kept. An opening brace with no
    // closing one after it adds nothing.
    std::vector<std::string> names;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1))
        if (size_t close = text.find('}', open); close != std::string::npos)
            names.push_back(text.substr(open + 1, close - open - 1));
    return names;
}

}  // namespace

// Holding R reloads the level every frame, and each fresh level is drawn
// once before any of its behaviours' Start: whatever the level frame draws
// then must already be whole (no "Time: s", no bare "Version", no
// "New personal best!" before a finish, no empty world record).
TEST(LevelFrame, AFreshLevelDrawsNoLabelWithAGap) {
    // The level is both the build index to load and the key of the stored time. A negative time
    // marks that nothing is stored, as 0 would count as a real best.
    struct Case {
        const char* what;
        int level;
        float personalBest;  // < 0: none stored
    } cases[] = {
        {"a level without a personal best", 5, -1},
        {"a level with one", 5, 4.5f},
        {"a story level", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestRuntime t;
        ASSERT_TRUE(t.LoadBuildList());
        if (c.personalBest >= 0) PlayerPrefsController::SetPersonalBestTime(c.level, c.personalBest);
        ASSERT_TRUE(t.runtime().scenes->LoadNow(c.level));
        // Lets the level run normally first, so that the reloads below replace a level already in
        // play.
        t.Frames(10);
        engine::InputFrame holdR;
        holdR.keys = {"R"};
        t.Frames(3, holdR);  // what is left now is what the last frame drew
        // Proves that holding R really reloaded. Otherwise the labels checked would belong to a
        // level whose Start had long run, and the test would pass without testing anything.
        ASSERT_GE(t.runtime().scenes->LoadCount(), 3);
        int labels = 0;
        // Goes by the list of what is drawn, not by the scene's objects, so a label that is hidden
        // may still have gaps.
        for (const engine::UiDrawItem& item : engine::UiSystem::DrawList(t.scene())) {
            auto* label = dynamic_cast<const engine::TextLabel*>(item.graphic);
            if (!label) continue;
            ++labels;
            const std::string shown = label->DisplayText();
            SCOPED_TRACE(label->Owner().name + ": \"" + shown + "\"");
            EXPECT_NE(label->message, "hud.finish.personalbest");
            if (label->Owner().GetComponent<DisplayVersion>()) EXPECT_NE(shown.find(engine::App().version), std::string::npos);
            if (label->Owner().GetComponent<DiplayCurrentLevel>())
                EXPECT_NE(shown.find(std::to_string(c.level)), std::string::npos);
            // A label without a message id shows plain text and has no placeholders to fill.
            if (label->message.empty()) continue;
            // The names come from the translation in use, so a placeholder added to a text is
            // checked without a change here. Each needs a token that exists and already has a
            // value.
            for (const std::string& name : Placeholders(engine::Localization::Instance().Translate(label->message))) {
                const engine::LocalizationToken* token = LabelToken(label->Owner(), name);
                EXPECT_TRUE(token && !token->Value().empty()) << "{" << name << "} is not filled";
            }
            EXPECT_NE(label->message, "records.global.title") << "no global time to show";
        }
        // Without this, an empty draw list would satisfy every check above.
        EXPECT_GT(labels, 0) << "the level frame is drawn";
    }
}
