/*
 * Checks that SFXManager plays its sounds as separate root objects at the camera, with the right
 * clip, volume and pitch, and removes them when they have ended. The fixture installs a silent
 * device, writes the sound setting and builds the scene, in that order; the tests then find the
 * sound objects by name among the scene's roots and ask the device what their voices really play.
 * The remaining tests cover when the setting is read, scene changes and a faulty clip list.
 */
#include "audio/SFXManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"
#include "records/PlayerPrefsController.h"
#include "support/TestRuntime.h"

using engine::AudioSource;
using engine::NullAudioDevice;

namespace {

// Both pointers belong to the scene, so they hold just until the object is destroyed; the tests
// use them at once and take a Ref where they need to outlast a wait.
struct OneShot {
    engine::SceneObject* obj;
    AudioSource* source;
};

// A camera away from the origin and a manager. Missing clips stand in as
// silent clips of two seconds, so removal times are exact.
class SFXManagerTest : public ::testing::Test {
protected:
    // The order matters: the device must be in place before the scene can play through it, and the
    // setting must be stored before the manager starts, since a later change has no effect on it.
    SFXManager& Manager(int sfxToggle) {
        test.runtime().audio = std::make_unique<NullAudioDevice>(2.0f);
        PlayerPrefsController::SetToggleSFX(sfxToggle);
        return BuildManager();
    }
    // The camera stands at (3, 4, -10), so a sound left at the origin by mistake would fail the
    // position check.
    SFXManager& BuildManager() {
        nlohmann::json doc = {{"objects",
                               {{{"name", "Main Camera"}, {"position", {3, 4, -10}}, {"components", {{{"type", "Camera"}}}}},
                                {{"name", "Audio"}, {"components", {{{"type", "SFXManager"}}}}}}}};
        EXPECT_TRUE(test.BuildScene(doc));
        test.Frames(1);  // the manager starts
        return *test.Find("Audio")->GetComponent<SFXManager>();
    }
    NullAudioDevice& Device() { return static_cast<NullAudioDevice&>(*test.runtime().audio); }
    // Walks the scene's roots and keeps those with the one-shot name. Objects already marked for
    // destruction are still among the roots, so they are filtered out.
    std::vector<OneShot> OneShots() {
        std::vector<OneShot> out;
        for (auto& r : test.scene().Roots())
            if (r->name == SFXManager::ONE_SHOT_NAME && !r->PendingDestroy())
                out.push_back({r.get(), r->GetComponent<AudioSource>()});
        return out;
    }
    // The one-shot the last call made.
    OneShot Last() {
        // Taking the last entry relies on the roots being listed in order of creation.
        auto all = OneShots();
        EXPECT_FALSE(all.empty());
        // EXPECT does not end the function, so an empty list must be handled here; it gives a pair
        // of null pointers.
        return all.empty() ? OneShot{nullptr, nullptr} : all.back();
    }
    TestRuntime test;
};

using Op = void (SFXManager::*)();
// One row of the table below: which method to call and what must come out. More than one entry in
// `clips` also means that repeated calls must produce different clips, and randomPitch means the
// same for the pitch.
struct OpCase {
    const char* name;
    Op op;
    std::vector<std::string> clips;  // the clip or the set it is drawn from
    float volume;                    // the operation's volume factor by default
    bool randomPitch;
};

const std::vector<std::string> PUNCHES = {"punch_0", "punch_1", "punch_2"};
const std::vector<std::string> MOVES = {"moveblock_0", "moveblock_1", "moveblock_2"};
const std::vector<std::string> POPS = {"pop_0", "pop_1", "pop_2"};

const std::vector<OpCase>& Operations() {
    static const std::vector<OpCase> ops = {
        {"PlayerDie", &SFXManager::PlaySound_PlayerDie, {"splash"}, 1, false},
        {"HitBlock", &SFXManager::PlaySound_HitBlock, PUNCHES, 1, true},
        {"MoveBlockV", &SFXManager::PlaySound_MoveBlockV, MOVES, 0.5f, false},
        {"Pop", &SFXManager::PlaySound_Pop, POPS, 1, true},
        {"Pop0", &SFXManager::PlaySound_Pop0, {"pop_0"}, 1, false},
        {"Mixer", &SFXManager::PlaySound_Mixer, {"mixer"}, 0.3f, false},
        {"Woosh", &SFXManager::PlaySound_Woosh, {"woosh"}, 1, false},
        {"Teleport", &SFXManager::PlaySound_Teleport, {"teleport"}, 1, false},
        {"Collect", &SFXManager::PlaySound_Collect, {"collect"}, 1, false},
        {"ButtonClick", &SFXManager::PlaySound_ButtonClick, {"buttonclick"}, 0.5f, false},
        {"Switch", &SFXManager::PlaySound_Switch, {"switch"}, 1, false},
        {"Win", &SFXManager::PlaySound_Win, {"win"}, 1, false},
        {"GameOver", &SFXManager::PlaySound_GameOver, {"gameover"}, 1, false},
        {"LoadLevel", &SFXManager::PlaySound_LoadLevel, {"loadlevel"}, 1, false},
        {"Shift", &SFXManager::PlaySound_Shift, {"shift"}, 1, false},
        {"Notification", &SFXManager::PlaySound_Notification, {"notification"}, 1, false},
        {"GlasBreak", &SFXManager::PlaySound_GlasBreak, {"glasbreak"}, 1, false},
        {"BigBong", &SFXManager::PlaySound_BigBong, {"bigbong"}, 1, false},
        {"Bubble", &SFXManager::PlaySound_Bubble, {"bubble"}, 1, false},
        {"End", &SFXManager::PlaySound_End, {"end"}, 1, false},
        {"PopUp", &SFXManager::PlaySound_PopUp, {"popup"}, 1, false},
        {"NewRecord", &SFXManager::PlaySound_NewRecord, {"newrecord"}, 1, false},
        {"LaserHit", &SFXManager::PlaySound_LaserHit, {"laserhit"}, 1, true},
        {"ChargeLaser", &SFXManager::PlaySound_ChargeLaser, {"chargelaser"}, 2, true},
        {"DisableLaser", &SFXManager::PlaySound_DisableLaser, {"disablelaser"}, 2, true},
    };
    return ops;
}

// Calls each operation thirty times and checks each sound as it is made. The repetition serves the
// two draws: with three clips to pick from, thirty equal picks in a row are practically
// impossible, so a draw that always gave the same result would be caught.
TEST_F(SFXManagerTest, EveryOperationPlaysItsClipVolumeAndPitchAtTheCamera) {
    SFXManager& sfx = Manager(1);
    for (const OpCase& c : Operations()) {
        SCOPED_TRACE(c.name);
        std::set<float> pitches;
        std::set<std::string> clips;
        for (int i = 0; i < 30; ++i) {
            (sfx.*c.op)();
            OneShot shot = Last();
            ASSERT_NE(shot.source, nullptr);
            EXPECT_EQ(shot.obj->Position(), engine::Vec3(3, 4, -10));
            EXPECT_EQ(shot.source->kind, "sounds");
            // The clip must come from the operation's own list; its name is added to the message
            // for a failure.
            EXPECT_NE(std::find(c.clips.begin(), c.clips.end(), shot.source->clip), c.clips.end()) << shot.source->clip;
            ASSERT_TRUE(shot.source->IsPlaying());
            // 0.6 x the factor, clamped to full volume (the laser sounds: 1.2 -> 1).
            EXPECT_FLOAT_EQ(Device().VolumeOf(shot.source->CurrentVoice()), std::min(1.0f, 0.6f * c.volume));
            float pitch = Device().PitchOf(shot.source->CurrentVoice());
            if (c.randomPitch) {
                EXPECT_GE(pitch, SFXManager::MIN_RANDOM_PITCH);
                EXPECT_LE(pitch, SFXManager::MAX_RANDOM_PITCH);
            } else {
                EXPECT_EQ(pitch, 1);
            }
            pitches.insert(pitch);
            clips.insert(shot.source->clip);
        }
        // Each call draws anew.
        EXPECT_EQ(pitches.size() > 1, c.randomPitch);
        // Holds in both directions: three listed clips must show variety, and a single one must
        // not. The line above does the same for the pitch.
        EXPECT_EQ(clips.size() > 1, c.clips.size() > 1);
        test.Frames(1);
    }
}

TEST_F(SFXManagerTest, ClipIsRemovedWhenItHasPlayedAtItsPitch) {
    struct Case {
        float pitch;
        double removedAfter;  // seconds for a 2 s clip
    };
    const Case cases[] = {{0.8f, 2.5}, {1.0f, 2.0}, {1.2f, 2.0 / 1.2}};
    SFXManager& sfx = Manager(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        engine::SceneObject* obj = sfx.PlaySound("two_second_clip", 1, c.pitch);
        // The Ref turns false when the object is destroyed, whereas the plain pointer would
        // dangle.
        engine::Ref<engine::SceneObject> shot = obj;
        ASSERT_FLOAT_EQ(obj->GetComponent<AudioSource>()->ClipLength(), 2.0f);
        // Looks 0.05 s before the expected end and then 0.05 s after it, which pins the removal to
        // a window of a tenth of a second.
        test.Seconds(c.removedAfter - 0.05);
        EXPECT_TRUE(shot) << "removed early";
        test.Seconds(0.1);
        EXPECT_FALSE(shot) << "still there";
    }
}

// With the time scale at 0, three seconds go by, longer than the whole clip, and the object must
// remain. Once the scale is back at 1, the sound still has its two seconds to run, so 2.1 are
// enough.
TEST_F(SFXManagerTest, RemovalWaitsOnScaledTime) {
    SFXManager& sfx = Manager(1);
    engine::Ref<engine::SceneObject> shot = sfx.PlaySound("two_second_clip", 1, 1);
    test.runtime().time.timeScale = 0;
    test.Seconds(3);
    EXPECT_TRUE(shot);
    test.runtime().time.timeScale = 1;
    test.Seconds(2.1);
    EXPECT_FALSE(shot);
}

// Zero is the one value that mutes: 2 and -1 count as on, just like 1. The test reads the
// manager's global volume after the first frame and then the volume at which a sound is really
// played.
TEST(SFXManagerSetting, OnlyAStoredZeroSilencesTheSounds) {
    struct Case {
        const char* name;
        bool stored;
        int value;
        float globalVolume;
    };
    // An absent setting reads as 0 and silences too.
    const Case cases[] = {
        {"absent", false, 0, 0}, {"0", true, 0, 0}, {"1", true, 1, 0.6f}, {"2", true, 2, 0.6f}, {"-1", true, -1, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime fresh;
        if (c.stored) PlayerPrefsController::SetToggleSFX(c.value);
        nlohmann::json doc = {{"objects", {{{"name", "Audio"}, {"components", {{{"type", "SFXManager"}}}}}}}};
        ASSERT_TRUE(fresh.BuildScene(doc));
        SFXManager& sfx = *fresh.Find("Audio")->GetComponent<SFXManager>();
        fresh.Frames(1);
        EXPECT_FLOAT_EQ(sfx.SFX_GlobalVolume, c.globalVolume);
        sfx.PlaySound_Win();
        auto& device = static_cast<NullAudioDevice&>(*fresh.runtime().audio);
        AudioSource* win = nullptr;
        // The loop keeps the last match; the test has played a single sound here.
        for (auto& r : fresh.scene().Roots())
            if (r->name == SFXManager::ONE_SHOT_NAME) win = r->GetComponent<AudioSource>();
        ASSERT_NE(win, nullptr);
        // Silent sounds are still made and played.
        EXPECT_TRUE(win->IsPlaying());
        EXPECT_FLOAT_EQ(device.VolumeOf(win->CurrentVoice()), c.globalVolume);
    }
}

// The manager starts with the setting at 0. Storing 1 afterwards changes nothing, even five frames
// later, so the sound comes out at volume 0.
TEST_F(SFXManagerTest, SettingIsReadOnceWhenTheManagerStarts) {
    SFXManager& sfx = Manager(0);
    PlayerPrefsController::SetToggleSFX(1);
    test.Frames(5);
    sfx.PlaySound_Collect();
    EXPECT_EQ(Device().VolumeOf(Last().source->CurrentVoice()), 0);
}

// A construct level plays its drop-in whoosh in its creation step, before
// any start step: the setting already holds for it.
TEST(SFXManagerSetting, HoldsFromTheScenesFirstSound) {
    struct Case {
        int toggle;
        float volume;
    } cases[] = {{0, 0.0f}, {1, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        TestRuntime fresh;
        fresh.runtime().audio = std::make_unique<NullAudioDevice>(2.0f);
        // The build list is loaded first because the scene is then asked for by its number and not
        // built from JSON as in the other tests.
        ASSERT_TRUE(fresh.LoadBuildList());
        PlayerPrefsController::SetToggleSFX(c.toggle);
        // No frame is stepped after the load, so the sound found below must have been made during
        // the load itself.
        ASSERT_TRUE(fresh.runtime().scenes->LoadNow(2));  // a construct level
        AudioSource* woosh = nullptr;
        // Looks for the clip as well as the name, so that another sound of the same scene is not
        // mistaken for it.
        for (auto& r : fresh.scene().Roots())
            if (r->name == SFXManager::ONE_SHOT_NAME && r->GetComponent<AudioSource>()->clip == "woosh")
                woosh = r->GetComponent<AudioSource>();
        ASSERT_NE(woosh, nullptr);
        auto& device = static_cast<NullAudioDevice&>(*fresh.runtime().audio);
        EXPECT_FLOAT_EQ(device.VolumeOf(woosh->CurrentVoice()), c.volume);
    }
}

// Five calls without a frame between them give five voices, so a new sound does not cut off an
// earlier one.
TEST_F(SFXManagerTest, SoundsOverlapAndEndWithTheirScene) {
    SFXManager& sfx = Manager(1);
    for (int i = 0; i < 5; ++i) sfx.PlaySound_HitBlock();
    EXPECT_EQ(Device().PlayingCount(), 5);
    // Another scene cuts them off.
    ASSERT_TRUE(test.BuildScene({{"objects", nlohmann::json::array()}}));
    EXPECT_TRUE(OneShots().empty());
    // The empty object list alone would not prove silence, since OneShots() sees just the new
    // scene; the device's count shows that the old voices were stopped too.
    EXPECT_EQ(Device().PlayingCount(), 0);
}

// Scene data replaces the Pop clips with an empty list. The scene must then fail to build, so the
// mistake appears at load and not at the first Pop sound, where there would be nothing to draw
// from.
TEST_F(SFXManagerTest, EmptyClipListIsReportedWithItsField) {
    nlohmann::json doc = {
        {"objects", {{{"name", "Audio"}, {"components", {{{"type", "SFXManager"}, {"sfx_Pop", nlohmann::json::array()}}}}}}}};
    EXPECT_FALSE(test.BuildScene(doc, "pops"));
    // Exactly one line is expected, and it must name the field, so that the faulty entry can be
    // found from the log.
    EXPECT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_NE(engine::Log::Lines().back().find("sfx_Pop"), std::string::npos) << engine::Log::Lines().back();
}

}  // namespace
