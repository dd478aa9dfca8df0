// Tutorial, instruction and story texts inside a level: their fades, the
// hero's trigger rules and the level flow that shows and hides them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/SFXManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/interface/TextLabel.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "hud/DisplayInstruction.h"
#include "hud/TutText.h"
#include "levels/LevelEnd.h"
#include "levels/LevelStart.h"
#include "story/TriggerFadeText.h"
#include "support/OneShots.h"
#include "support/TestRuntime.h"

using nlohmann::json;

namespace {

// Extra components follow the TextLabel on the same object. The three colour channels differ, so a
// fade that touched more than the alpha would show up.
json Label(const std::string& name, float alpha, json extra = json::array()) {
    json components = {{{"type", "TextLabel"}, {"text", name}, {"color", {1, 0.5, 0.25, alpha}}}};
    for (auto& c : extra) components.push_back(c);
    return {{"name", name}, {"components", components}};
}
json Arrow(const std::string& name, float alpha) {
    return {{"name", name}, {"components", {{{"type", "Sprite"}, {"color", {0.2, 0.4, 0.6, alpha}}}}}};
}
// The object that carries the SFXManager; the notification sound is counted in the test whose
// scene includes it.
json Services() { return {{"name", "Services"}, {"components", {{{"type", "SFXManager"}}}}}; }
// Only the tag varies, and the tag is what the trigger rule is tested on. The tests hand these
// colliders to OnTriggerEnter2D themselves, so the position plays no part.
json Collider(const std::string& name, const std::string& tag) {
    return {
        {"name", name}, {"tag", tag}, {"position", {50, 50}}, {"components", {{{"type", "BoxCollider"}, {"size", {0.5, 0.5}}}}}};
}

float TextAlpha(TestRuntime& t, const std::string& name) { return t.Find(name)->GetComponent<engine::TextLabel>()->color.a; }
float SpriteAlpha(TestRuntime& t, const std::string& name) { return t.Find(name)->GetComponent<engine::Sprite>()->color.a; }

// The set remembers the sounds already counted from one call to the next, so each check reports
// only those started since the previous one.
int Notifications(TestRuntime& t, std::set<uint64_t>& seen) { return NewOneShots(t, seen, "notification"); }

TEST(TutText, FadesTextAndOptionalArrowToTheSceneOpacity) {
    struct Case {
        const char* name;
        bool arrow;
    } cases[] = {{"with an arrow", true}, {"without an arrow", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime t;
        json tut = {{"type", "TutText"}, {"tutText", "Tut"}};
        // The Arrow object is in the scene in both cases, but only here is it tied to the text.
        // The other case can thus show that an unrelated sprite keeps its 0.3.
        if (c.arrow) tut["tutArrow"] = "Arrow";
        ASSERT_TRUE(t.BuildScene({{"objects", {Label("Tut", 0.8f, json::array({tut})), Arrow("Arrow", 0.3f)}}}));
        auto* text = t.Find("Tut")->GetComponent<TutText>();
        // The authored alpha has to be remembered before the label is made transparent, since it
        // is the value the fade-in returns to.
        EXPECT_FLOAT_EQ(text->baseAlpha, 0.8f);
        EXPECT_EQ(TextAlpha(t, "Tut"), 0);
        EXPECT_EQ(SpriteAlpha(t, "Arrow"), c.arrow ? 0 : 0.3f) << "an arrow that is not the text's is left alone";

        text->ShowTutText();
        // Halfway through the 0.5 s fade, so the alpha must lie strictly between its two ends. The
        // next 0.3 s bring the total to 0.55 s, past the end.
        t.Seconds(0.25);
        EXPECT_GT(TextAlpha(t, "Tut"), 0);
        EXPECT_LT(TextAlpha(t, "Tut"), 0.8f);
        t.Seconds(0.3);
        EXPECT_FLOAT_EQ(TextAlpha(t, "Tut"), 0.8f);
        EXPECT_FLOAT_EQ(SpriteAlpha(t, "Arrow"), c.arrow ? 0.8f : 0.3f) << "the arrow fades to the text's opacity";
        auto* label = t.Find("Tut")->GetComponent<engine::TextLabel>();
        EXPECT_EQ(label->color, engine::Color(1, 0.5f, 0.25f, 0.8f)) << "only the alpha changes";

        // A hide during a show wins: the later fade replaces the earlier one.
        text->ShowTutText();
        // Called right after the show with no frame between them, so both fades are pending on the
        // same label. If the show were still running it would pull the alpha back up to 0.8.
        text->HideTutText();
        t.Seconds(0.6);
        EXPECT_EQ(TextAlpha(t, "Tut"), 0);
        if (c.arrow) {
            EXPECT_EQ(SpriteAlpha(t, "Arrow"), 0);
        }
    }
}

TEST(DisplayInstruction, TheHerosEntryShowsItOnceUntilTheHideStarts) {
    TestRuntime t;
    json instruction = {
        {"type", "DisplayInstruction"}, {"instructionText", "Text"}, {"instructionSprite", "Picture"}, {"instructionKey", "Key"}};
    // The area has no collider of its own: entries are made by calling its handler directly, which
    // gives exact control over when they happen. The three alphas differ so that the test can tell
    // which one the fades aim for.
    ASSERT_TRUE(t.BuildScene({{"objects",
                               {Services(),
                                Label("Text", 0.9f),
                                Arrow("Picture", 0.5f),
                                Arrow("Key", 1),
                                Collider("Hero", "Player"),
                                Collider("Crate", "Untagged"),
                                {{"name", "Area"}, {"components", {instruction}}}}}}));
    auto* area = t.Find("Area")->GetComponent<DisplayInstruction>();
    engine::Collider& hero = *t.Find("Hero")->GetComponent<engine::Collider>();
    engine::Collider& crate = *t.Find("Crate")->GetComponent<engine::Collider>();
    // Shared by all the counts in this test, so a sound is never counted for two entries.
    std::set<uint64_t> seen;
    EXPECT_EQ(TextAlpha(t, "Text"), 0);
    EXPECT_EQ(SpriteAlpha(t, "Picture"), 0);
    EXPECT_EQ(SpriteAlpha(t, "Key"), 0);

    // The crate goes first, while nothing is visible, so an ignored entry and one that shows the
    // text cannot be confused. The wait is long enough for a full fade.
    area->OnTriggerEnter2D(crate);
    t.Seconds(0.6);
    EXPECT_FALSE(area->instructionIsVisible) << "only the hero shows it";
    EXPECT_EQ(Notifications(t, seen), 0);

    area->OnTriggerEnter2D(hero);
    t.Seconds(0.6);
    EXPECT_TRUE(area->instructionIsVisible);
    EXPECT_FLOAT_EQ(TextAlpha(t, "Text"), 0.9f);
    EXPECT_FLOAT_EQ(SpriteAlpha(t, "Picture"), 0.9f) << "the half transparent sprite fades up to the text's opacity";
    EXPECT_FLOAT_EQ(SpriteAlpha(t, "Key"), 0.9f) << "the key picture fades with the text";
    // One entry gives one sound, although three elements fade in.
    EXPECT_EQ(Notifications(t, seen), 1);

    // Re-entering while visible neither restarts nor extends the display.
    t.Seconds(1.4);  // 2.0 s after the entry
    // Had this entry restarted the display, it would still be visible 1.1 s later. The flag being
    // off at 3.1 s shows that the time runs from the first entry.
    area->OnTriggerEnter2D(hero);
    t.Seconds(1.1);  // 3.1 s: the fade-out has begun
    EXPECT_FALSE(area->instructionIsVisible);
    // The flag drops when the fade-out starts, not when it ends, so the text is still partly
    // visible here.
    EXPECT_LT(TextAlpha(t, "Text"), 0.9f);
    EXPECT_EQ(Notifications(t, seen), 0);

    // Entering again after the hide began shows it again with the sound.
    area->OnTriggerEnter2D(hero);
    t.Seconds(0.6);
    EXPECT_TRUE(area->instructionIsVisible);
    EXPECT_FLOAT_EQ(TextAlpha(t, "Text"), 0.9f);
    EXPECT_EQ(Notifications(t, seen), 1);
    // 0.6 + 2.5 = 3.1 s after the second entry, so this display gets its full time as well. A
    // further 0.6 s let the fade-out finish.
    t.Seconds(2.5);  // 3.1 s after the second entry
    EXPECT_FALSE(area->instructionIsVisible);
    t.Seconds(0.6);
    EXPECT_EQ(TextAlpha(t, "Text"), 0);
    EXPECT_EQ(SpriteAlpha(t, "Key"), 0);
}

// The level flow: every tutorial text appears when the level becomes
// playable; a construct level's end hides the first one and, in a story
// level, every story text.
TEST(LevelTexts, LevelStartShowsAllTutorialTextsAndLevelEndHidesTheFirst) {
    TestRuntime t;
    // One object carries the whole flow. Both flags matter at the end: isConstructLevel for hiding
    // the tutorial text and storyLevel for hiding the story texts.
    json level = {{"name", "Level"},
                  {"components",
                   {{{"type", "LevelController"}, {"storyLevel", true}},
                    {{"type", "LevelStart"}},
                    {{"type", "LevelEnd"}, {"isConstructLevel", true}}}}};
    json story = {{"type", "TriggerFadeText"}};
    // Tut A is listed before Tut B and is the one expected to disappear at the end. Their
    // different alphas show that each text fades to its own opacity.
    ASSERT_TRUE(t.BuildScene({{"objects",
                               {level, Label("Tut A", 1, json::array({{{"type", "TutText"}, {"tutText", "Tut A"}}})),
                                Label("Tut B", 0.7f, json::array({{{"type", "TutText"}, {"tutText", "Tut B"}}})),
                                Label("Story", 1, json::array({story}))}}}));
    // Still within the 0.2 s hold. With the 0.7 s below the total is 0.8 s, past the 0.7 s that
    // hold and fade take together.
    t.Seconds(0.1);
    EXPECT_EQ(TextAlpha(t, "Tut A"), 0) << "hidden while the level is held";
    t.Seconds(0.7);  // 0.2 s hold + 0.5 s fade
    EXPECT_FLOAT_EQ(TextAlpha(t, "Tut A"), 1);
    EXPECT_FLOAT_EQ(TextAlpha(t, "Tut B"), 0.7f);
    // Shown by a direct call instead of the hero's trigger. It must be fully visible first, or its
    // alpha of 0 after the level's end would prove nothing.
    t.Find("Story")->GetComponent<TriggerFadeText>()->ShowStoryText();
    t.Seconds(0.6);
    EXPECT_FLOAT_EQ(TextAlpha(t, "Story"), 1);

    // Starts the fades of the first tutorial text and the story text together; 0.6 s cover both.
    t.Find("Level")->GetComponent<LevelEnd>()->EndSene();
    t.Seconds(0.6);
    EXPECT_EQ(TextAlpha(t, "Tut A"), 0);
    EXPECT_FLOAT_EQ(TextAlpha(t, "Tut B"), 0.7f) << "only the first tutorial text is hidden";
    EXPECT_EQ(TextAlpha(t, "Story"), 0);
}

}  // namespace

namespace {

// The key pictures beside a level's texts show the device in use when the
// level starts: the pad detection has decided before the pictures read it.
TEST(LevelTexts, KeyPicturesShowThePadInUseAtTheLevelsStart) {
    // No controller gives the keyboard picture; otherwise the connected name decides. The names
    // are filler of a given length: 33 characters lead to the Xbox picture and 19 to the
    // PlayStation one.
    struct Case {
        std::vector<std::string> controllers;
        const char* picture;
    } cases[] = {
        {{}, "key_punch_pc"},
        {{std::string(33, 'x')}, "key_punch_xbox"},
        {{std::string(19, 'p')}, "key_punch_ps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // A new runtime for each case keeps the pad found in one from deciding the next.
        TestRuntime t;
        ASSERT_TRUE(t.LoadBuildList());
        engine::InputFrame pads;
        pads.controllers = c.controllers;
        // This frame runs before the level is loaded, so the pad is already known when the
        // pictures choose. The same input is passed again afterwards, as a frame without it would
        // report no controllers.
        t.Frames(1, pads);
        ASSERT_TRUE(t.runtime().scenes->LoadNow(1));
        t.Frames(1, pads);
        // Picked by the parent's message id, since the pictures of other texts may also be named
        // "Key". The parent's label is read only once a child with that name is found, so texts
        // without a picture are passed over.
        engine::SceneObject* key = nullptr;
        for (auto& text : t.Find("Texts")->Children())
            for (auto& child : text->Children())
                if (child->name == "Key" && text->GetComponent<engine::TextLabel>()->message == "tut.l1.punch") key = child.get();
        ASSERT_NE(key, nullptr) << "level 1's punch text has a key picture";
        EXPECT_EQ(key->GetComponent<engine::Sprite>()->image, c.picture);
    }
}

}  // namespace
