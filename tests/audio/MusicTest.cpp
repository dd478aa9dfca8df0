/*
 * Checks the level, story and start music players against the stored music setting, scene changes
 * and fades. A test writes the setting, builds a scene from JSON, steps the runtime by frames or
 * seconds, and then reads the emitter's volume, clip and voice. The setting is written before the
 * scene is built, because level music looks at it once, when it starts. The waits are chosen to
 * land inside a fade or clearly after it, so changing a fade's length means changing them too.
 */
#include <gtest/gtest.h>

#include <optional>

#include "audio/Music.h"
#include "audio/StartMusic.h"
#include "audio/StoryMusic.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/SceneObject.h"
#include "records/PlayerPrefsController.h"
#include "support/TestRuntime.h"

using engine::AudioSource;
using nlohmann::json;

namespace {

// A looping music emitter at `volume` under the player `type`.
json Player(const std::string& type, const std::string& name, float volume) {
    // The player and its AudioSource are two components of the same object, which is where
    // Volume() and Clip() look for the emitter. The emitter's volume is what the tests later
    // expect to find in the player's baseVolume.
    return {{"name", name},
            {"components",
             {{{"type", type}},
              {{"type", "AudioSource"},
               {"clip", "music_levels_1"},
               {"kind", "music"},
               {"volume", volume},
               {"loop", true},
               {"playOnAwake", true}}}}};
}

// Gives the emitter's own volume, which can differ from a player's currentVolume while the setting
// is off. The object must have an AudioSource, as the pointer is not checked.
float Volume(engine::Behaviour& b) { return b.Owner().GetComponent<AudioSource>()->Volume(); }

class MusicTest : public ::testing::Test {
protected:
    // Builds a scene holding one player and runs its first frame.
    template <class T>
    T& Build(const std::string& type, float volume, std::optional<int> musicToggle) {
        // With nullopt nothing is written, so the setting stays as the runtime has it.
        if (musicToggle) PlayerPrefsController::SetToggleMusic(*musicToggle);
        EXPECT_TRUE(test.BuildScene({{"objects", {Player(type, "Player", volume)}}}));
        test.Frames(1);
        return *test.Find("Player")->GetComponent<T>();
    }
    // The cast is unchecked and relies on TestRuntime holding a NullAudioDevice.
    engine::NullAudioDevice& Device() { return static_cast<engine::NullAudioDevice&>(*test.runtime().audio); }
    TestRuntime test;
};

// Runs one scene per setting value and looks at the volume after the first frame, 1.5 seconds
// later and again 3 seconds after that. The value 2 is neither on nor off: the music then plays at
// its base volume at once, without a fade.
TEST(MusicSetting, LevelMusicObeysTheSettingItFindsAtStart) {
    struct Case {
        const char* name;
        std::optional<int> toggle;
        bool fades;    // from about 0 up to the base volume
        float steady;  // volume once any fade is done
    };
    // Exactly 1 is on, exactly 0 is off; an absent setting reads 0.
    const Case cases[] = {
        {"absent", std::nullopt, false, 0}, {"off", 0, false, 0}, {"on", 1, true, 0.8f}, {"other", 2, false, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRuntime fresh;
        if (c.toggle) PlayerPrefsController::SetToggleMusic(*c.toggle);
        ASSERT_TRUE(fresh.BuildScene({{"objects", {Player("Music", "Music", 0.8f)}}}));
        fresh.Frames(1);
        Music& music = *fresh.Find("Music")->GetComponent<Music>();
        // The base volume is kept even when the setting silences the music, so it is checked
        // before the cases part.
        EXPECT_FLOAT_EQ(music.baseVolume, 0.8f);
        if (c.fades) {
            // One frame into the fade the volume is still close to 0; at about 1.5 seconds it must
            // lie between 0.1 and 0.8.
            EXPECT_LT(Volume(music), 0.1f);
            fresh.Seconds(1.5);
            EXPECT_GT(Volume(music), 0.1f);
            EXPECT_LT(Volume(music), 0.8f);
        }
        // About 4.5 seconds have passed by now in the fading case, and 3 in the others, so the
        // volume has settled.
        fresh.Seconds(3);
        EXPECT_FLOAT_EQ(Volume(music), c.steady);
        // Never read again: switching on now is heard only on the next run.
        PlayerPrefsController::SetToggleMusic(1);
        fresh.Seconds(1);
        EXPECT_FLOAT_EQ(Volume(music), c.steady);
    }
}

// The second scene's player has volume 0.3 while the first has 0.8. Ending at 0.8 therefore shows
// that the first object survived the load and that the copy neither replaced it nor passed its
// volume on.
TEST_F(MusicTest, LevelMusicRunsOnAcrossALoadAndTheNewCopyNeverStarts) {
    PlayerPrefsController::SetToggleMusic(1);
    ASSERT_TRUE(test.BuildScene({{"objects", {Player("Music", "Music", 0.8f)}}}, "Level 1", 1));
    test.Seconds(1);
    // Held as a Ref and not as a plain pointer, so that the test can ask after the load whether
    // the object still exists.
    engine::Ref<Music> first = test.Find("Music")->GetComponent<Music>();
    engine::Voice voice = first->Owner().GetComponent<AudioSource>()->CurrentVoice();
    float midFade = Volume(*first);

    ASSERT_TRUE(test.BuildScene({{"objects", {Player("Music", "Music", 0.3f)}}}, "Level 2", 2));
    test.Frames(1);
    ASSERT_TRUE(first);
    int musicObjects = 0;
    // The comparison adds 1 for each root called "Music" and 0 for the others; a surviving copy
    // would make the count 2.
    for (auto& r : test.scene().Roots()) musicObjects += r->name == "Music";
    EXPECT_EQ(musicObjects, 1);
    // Same sound, still playing, still fading up; the copy made no sound.
    EXPECT_EQ(first->Owner().GetComponent<AudioSource>()->CurrentVoice(), voice);
    EXPECT_TRUE(first->Owner().GetComponent<AudioSource>()->IsPlaying());
    EXPECT_EQ(Device().PlayingCount(), 1);
    EXPECT_GE(Volume(*first), midFade);
    // Together with the first second this makes about 3.1 seconds, enough for a fade that the load
    // did not restart.
    test.Seconds(2.1);
    EXPECT_FLOAT_EQ(Volume(*first), 0.8f);
}

// The level template's player, as every level holds it.
const json LEVEL_MUSIC = {{"prefab", "music_levels"}};

std::vector<Music*> Players(TestRuntime& test) { return test.scene().FindObjectsOfType<Music>(); }

// The counterpart of the fixture's Device() for tests that make their own runtime, with the same
// unchecked cast.
engine::NullAudioDevice& DeviceOf(TestRuntime& t) { return static_cast<engine::NullAudioDevice&>(*t.runtime().audio); }

std::string Clip(const Music& m) { return m.Owner().GetComponent<AudioSource>()->clip; }

// Tries both ends of each range, since an error of one level would show there: 3 still has the
// first track and 4 the second, 19 and 20 part the second from the third, 40 and 41 the third from
// the fourth, and 45 and 46 the fourth from the fifth.
TEST(LevelTracks, EachBackdropRangePlaysItsOwnTrack) {
    const std::pair<int, const char*> cases[] = {{1, "music_levels_1"},  {2, "music_levels_1"},  {3, "music_levels_1"},
                                                 {4, "music_levels_2"},  {19, "music_levels_2"}, {20, "music_levels_3"},
                                                 {40, "music_levels_3"}, {41, "music_levels_4"}, {45, "music_levels_4"},
                                                 {46, "music_levels_5"}, {50, "music_levels_5"}};
    for (auto [level, track] : cases) {
        SCOPED_TRACE(level);
        TestRuntime test;
        PlayerPrefsController::SetToggleMusic(1);
        ASSERT_TRUE(test.BuildScene({{"objects", {LEVEL_MUSIC}}}, "Level " + std::to_string(level), level));
        test.Frames(1);
        ASSERT_EQ(Players(test).size(), 1u);
        EXPECT_EQ(Clip(*Players(test)[0]), track);
        EXPECT_TRUE(Players(test)[0]->Owner().GetComponent<AudioSource>()->IsPlaying());
    }
}

// Loads one level after another and follows the first player by its Ref. Within a range, as from 4
// to 5, the same voice must go on; across a border, as from 3 to 4, two players overlap until the
// old one is destroyed.
TEST(LevelTracks, ARangeKeepsItsMusicAndANewRangeFadesOverToItsTrack) {
    struct Case {
        int from, to;
        const char* track;  // what plays once the change is done
        bool switches;
    };
    // Above level 50 no range applies: the music playing goes on.
    const Case cases[] = {{4, 5, "music_levels_2", false},  {1, 3, "music_levels_1", false},  {3, 4, "music_levels_2", true},
                          {19, 20, "music_levels_3", true}, {45, 46, "music_levels_5", true}, {50, 51, "music_levels_5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        TestRuntime test;
        PlayerPrefsController::SetToggleMusic(1);
        ASSERT_TRUE(test.BuildScene({{"objects", {LEVEL_MUSIC}}}, "Level " + std::to_string(c.from), c.from));
        // Lets the first track finish its own fade-in, so that the checks below start from the
        // full volume of 0.45.
        test.Seconds(3.5);
        engine::Ref<Music> first = Players(test)[0];
        // A plain reference, valid just as long as `first` is alive; that is why the test asserts
        // `first` before it reads the emitter again after a load or a wait.
        AudioSource& firstEmitter = *first->Owner().GetComponent<AudioSource>();
        engine::Voice voice = firstEmitter.CurrentVoice();

        ASSERT_TRUE(test.BuildScene({{"objects", {LEVEL_MUSIC}}}, "Level " + std::to_string(c.to), c.to));
        test.Frames(1);
        ASSERT_TRUE(first);
        if (!c.switches) {
            // No restart: the same sound runs on at full volume.
            ASSERT_EQ(Players(test).size(), 1u);
            EXPECT_EQ(Players(test)[0], first.Get());
            EXPECT_EQ(firstEmitter.CurrentVoice(), voice);
            EXPECT_TRUE(firstEmitter.IsPlaying());
            EXPECT_FLOAT_EQ(firstEmitter.Volume(), 0.45f);
            EXPECT_EQ(Clip(*first), c.track);
            continue;
        }
        // Both play while the old track fades out and the new one in.
        ASSERT_EQ(Players(test).size(), 2u);
        // The order of the found players is not relied on: the new one is whichever is not
        // `first`.
        Music* next = Players(test)[0] == first.Get() ? Players(test)[1] : Players(test)[0];
        EXPECT_EQ(Clip(*next), c.track);
        EXPECT_TRUE(next->Owner().GetComponent<AudioSource>()->IsPlaying());
        EXPECT_EQ(DeviceOf(test).PlayingCount(), 2);
        // Lands in the middle of the old track's fade-out, where its volume is strictly between 0
        // and 0.45.
        test.Seconds(1.5);
        ASSERT_TRUE(first);
        EXPECT_LT(firstEmitter.Volume(), 0.45f);
        EXPECT_GT(firstEmitter.Volume(), 0);
        // About 3.2 seconds after the load the fade is over: the old player is destroyed, not
        // merely silent, and the new one has reached full volume.
        test.Seconds(1.7);
        EXPECT_FALSE(first);
        ASSERT_EQ(Players(test).size(), 1u);
        EXPECT_FLOAT_EQ(Volume(*Players(test)[0]), 0.45f);
        EXPECT_EQ(DeviceOf(test).PlayingCount(), 1);
        // Counts root objects as well as components, so an emptied "Music" object left behind
        // would be noticed.
        int musicRoots = 0;
        for (auto& r : test.scene().Roots()) musicRoots += r->name == "Music";
        EXPECT_EQ(musicRoots, 1);
    }
}

// A scene that clears the level music clears a track on its way out too.
TEST(LevelTracks, ClearingTheMusicMidFadeSilencesBothTracks) {
    TestRuntime test;
    PlayerPrefsController::SetToggleMusic(1);
    ASSERT_TRUE(test.BuildScene({{"objects", {LEVEL_MUSIC}}}, "Level 3", 3));
    test.Seconds(1);
    ASSERT_TRUE(test.BuildScene({{"objects", {LEVEL_MUSIC}}}, "Level 4", 4));
    // One second into the change from level 3 to level 4 both tracks are still there, which the
    // next check makes sure of before the music is cleared.
    test.Seconds(1);
    ASSERT_EQ(Players(test).size(), 2u);
    json menu = {{"objects", {{{"name", "Destroyer"}, {"components", {{{"type", "ObjectDestroyer"}, {"destroyMusic", true}}}}}}}};
    ASSERT_TRUE(test.BuildScene(menu, "01_Start Screen", 5));
    // The destroyer gets two frames to act and for the removal to take effect; then neither a
    // player nor a playing voice may be left.
    test.Frames(2);
    EXPECT_TRUE(Players(test).empty());
    EXPECT_EQ(DeviceOf(test).PlayingCount(), 0);
}

// Unlike level music, these two players answer a changed setting within one frame, in both
// directions and without a fade.
TEST(MusicSetting, StoryAndStartMusicFollowTheSettingEveryFrame) {
    for (const char* type : {"StoryMusic", "StartMusic"}) {
        SCOPED_TRACE(type);
        TestRuntime fresh;
        PlayerPrefsController::SetToggleMusic(1);
        ASSERT_TRUE(fresh.BuildScene({{"objects", {Player(type, "Player", 0.6f)}}}));
        fresh.Frames(1);
        AudioSource& emitter = *fresh.Find("Player")->GetComponent<AudioSource>();
        EXPECT_FLOAT_EQ(emitter.Volume(), 0.6f);
        PlayerPrefsController::SetToggleMusic(0);
        fresh.Frames(1);
        EXPECT_EQ(emitter.Volume(), 0);
        PlayerPrefsController::SetToggleMusic(1);
        fresh.Frames(1);
        EXPECT_FLOAT_EQ(emitter.Volume(), 0.6f);
        // Any other value leaves the volume where it is.
        PlayerPrefsController::SetToggleMusic(7);
        // 0.25 is neither silence nor the base volume of 0.6, so finding it unchanged after three
        // frames shows that the player did not write the volume at all.
        emitter.SetVolume(0.25f);
        fresh.Frames(3);
        EXPECT_FLOAT_EQ(emitter.Volume(), 0.25f);
    }
}

// With the setting off, the emitter is at 0 after one frame while baseVolume and currentVolume
// both stay at 0.6. The setting thus mutes the output and leaves the remembered level alone.
TEST_F(MusicTest, StartMusicIsSilentUntilTheFirstFrameAppliesIt) {
    PlayerPrefsController::SetToggleMusic(0);
    StartMusic& start = Build<StartMusic>("StartMusic", 0.6f, 0);
    EXPECT_FLOAT_EQ(start.baseVolume, 0.6f);
    EXPECT_FLOAT_EQ(start.currentVolume, 0.6f);
    EXPECT_EQ(Volume(start), 0);
}

TEST_F(MusicTest, StartMusicFadesInAndOutOverTheirDurations) {
    StartMusic& start = Build<StartMusic>("StartMusic", 0.6f, 1);
    start.FadeMusicIn();
    // 0.75 seconds falls inside the fade-in and 1.55 seconds in total lies past its end. The
    // fade-out is given 0.5 seconds, so waiting 0.55 leaves a small margin for the frame steps.
    test.Seconds(0.75);
    EXPECT_GT(Volume(start), 0);
    EXPECT_LT(Volume(start), 0.6f);
    test.Seconds(0.8);
    EXPECT_FLOAT_EQ(Volume(start), 0.6f);
    start.FadeMusicOut(0.5f);
    test.Seconds(0.55);
    EXPECT_EQ(Volume(start), 0);
}

// Samples at 0.45 seconds, inside the fade, and at 0.95, after it. The further 2 seconds matter
// because the player applies the setting in each frame: with music on, it must apply the faded
// volume of 0 and not the base volume of 0.6.
TEST_F(MusicTest, StoryMusicFadesOutInItsDurationAndStaysSilent) {
    StoryMusic& story = Build<StoryMusic>("StoryMusic", 0.6f, 1);
    story.FadeMusicOut();
    test.Seconds(0.45);
    EXPECT_GT(Volume(story), 0);
    EXPECT_LT(Volume(story), 0.6f);
    test.Seconds(0.5);
    EXPECT_EQ(Volume(story), 0);
    test.Seconds(2);
    EXPECT_EQ(Volume(story), 0);
    EXPECT_EQ(story.currentVolume, 0);
}

TEST_F(MusicTest, AFadeGoesOnSilentlyWhileMusicIsOff) {
    StoryMusic& story = Build<StoryMusic>("StoryMusic", 0.6f, 1);
    PlayerPrefsController::SetToggleMusic(0);
    story.FadeMusicOut();
    test.Seconds(0.45);
    EXPECT_EQ(Volume(story), 0);
    PlayerPrefsController::SetToggleMusic(1);
    test.Frames(1);
    // Heard at the fade's current point, not from its start.
    EXPECT_GT(Volume(story), 0);
    // The bound is 0.48. A fade that had waited for the music to come back on would still be near
    // 0.6 and fail here.
    EXPECT_LT(Volume(story), 0.6f * 0.8f);
    // The frame's volume is set before the fade advances in that frame.
    EXPECT_NEAR(Volume(story), story.currentVolume, 0.02f);
}

}  // namespace
