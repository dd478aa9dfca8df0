/*
 * Hands level text and legend JSON to LevelFile and checks what comes back: a scene document, or
 * one exact line of error text. Some tests read the JSON document directly, which shows where
 * objects are placed and what they override. Others build the document in a TestRuntime, because
 * values that come from a prefab's own template, and links between components, can be seen only on
 * live objects. Most level texts are parsed as if they lay at PATH, so they use the shipped
 * legend; the reload test changes legends and therefore works in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/interface/TextLabel.h"
#include "engine/render/Renderer.h"
#include "hud/DisplayInstruction.h"
#include "hud/TutText.h"
#include "levels/LevelFile.h"
#include "platform/DisplaySpriteByPlatform.h"
#include "player/Player.h"
#include "support/TestRuntime.h"

#include <map>
#include <string>

namespace {

// Levels read the legend beside them, so the test levels "live" in data/levels.
const std::string PATH = std::string(BLOCKFALL_DATA_DIR) + "/levels/t.level";

// Lines and columns count from 1, and the column is where reading failed, not where the line
// starts. In "at 0,0 Player.walkingSpeed = fast" the value starts at column 30; "fa" could still
// become "false", so the error is at the "s", column 32. With 100 brackets from column 30, the
// first 64 are accepted and the 65th, at column 94, is refused. A level without a grid is reported
// on the line after its last, here 2:1.
TEST(LevelFile, FaultsNameLineAndColumn) {
    struct Case {
        std::string text;
        // The message from the file name on; the folder in front of it is added when comparing,
        // since it depends on where the data lies.
        const char* expected;
    } cases[] = {
        {"grid:\n..~..\n", "t.level:2:3: unknown cell '~'"},
        {"construct = maybe\ngrid:\nH.T\n", "t.level:1:13: expected true or false"},
        {"# c\nspeed = 3\ngrid:\nH\n", "t.level:2:1: unknown setting \"speed\""},
        {"trim = fast\ngrid:\nH\n", "t.level:1:8: expected a number"},
        {"construct true\n", "t.level:1:1: expected \"key = value\" or \"grid:\""},
        {"story = true\n", "t.level:2:1: the level has no grid"},
        {"grid:\nHH\n", "t.level:2:2: only one 'H' (Player) per level"},
        {"at 9,9 Player.walkingSpeed = 3\ngrid:\nH\n", "t.level:1:1: no cell at 9,9"},
        {"at 0,0 Player.walkingSpeed = fast\ngrid:\nH\n", "t.level:1:32: value: invalid literal"},
        {"at 0,0 Player.walkingSpeed = 1e999\ngrid:\nH\n", "t.level:1:30: value: number out of range"},
        {"at 0,0 Player.walkingSpeed = " + std::string(100, '[') + "\ngrid:\nH\n",
         "t.level:1:94: value: nested more than 64 levels deep"},
        {"at X,0 Player.walkingSpeed = 1\ngrid:\nH\n", "t.level:1:1: expected \"at X,Y Type.field = value\" (value in JSON)"},
        {"trim = inf\ngrid:\nH\n", "t.level:1:8: expected a number"},
        {"trim = 1e999\ngrid:\nH\n", "t.level:1:8: expected a number"},
        {"text 1,2 key:jump = tut.a\ngrid:\nH\n",
         "t.level:1:1: unknown key picture \"jump\" (move, punch, shift, restart, pause)"},
        {"text 1,2 at:3,4 = tut.a\ngrid:\nH\n", "t.level:1:1: expected \"text X,Y [key:NAME] = message.id\""},
        {"hint 1,2 1x1 at:3 = hint.a\ngrid:\nH\n", "t.level:1:1: expected \"hint X,Y WxH [at:TX,TY] [key:NAME] = message.id\""},
        {"text 1,2 key: = tut.a\ngrid:\nH\n", "t.level:1:1: expected \"text X,Y [key:NAME] = message.id\""},
        {"hint 1,2 1x1 key:punch key:shift = hint.a\ngrid:\nH\n",
         "t.level:1:1: expected \"hint X,Y WxH [at:TX,TY] [key:NAME] = message.id\""},
    };
    for (const Case& c : cases) {
        engine::DataError err;
        EXPECT_FALSE(LevelFile::ToScene(PATH, c.text, err)) << c.text;
        // The whole text is compared, not a part, so a second message or a changed path in front
        // of it fails too.
        EXPECT_EQ(err.text, std::string(BLOCKFALL_DATA_DIR) + "/levels/" + c.expected);
    }
}

// A legend entry of the wrong shape is one line naming the file and the
// character, never an exception.
TEST(LevelFile, BadLegendEntriesAreReported) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"H": {"prefab": "hero", "single": "yes"}})", "cells.json: \"H\".single: expected true or false"},
        {R"({"H": {"prefab": "hero", "name": 5}})", "cells.json: \"H\".name: expected a text"},
        {R"({"H": {"prefab": 5}})", "cells.json: \"H\": expected one character mapped to {\"prefab\": ...}"},
        {R"({"HH": {"prefab": "hero"}})", "cells.json: \"HH\": expected one character mapped to {\"prefab\": ...}"},
        {R"({"H": {"prefab": "hero", "sngle": true}})", "cells.json: \"H\": unknown key \"sngle\""},
        {R"({"H": {"prefab": "hero", "override": {"": 5}}})",
         "cells.json: \"H\".override: expected {\"Child/Path\": {\"Type\": {field: value}}}"},
        {R"({"H": {"prefab": "hero", "override": {"": {"Player": []}}}})",
         "cells.json: \"H\".override: expected {\"Child/Path\": {\"Type\": {field: value}}}"},
        {R"({"H": {"prefab": "hero", "override": {"": {"Player": {"walkingSpeed": 1e999}}}}})",
         "cells.json:1:71: number out of range"},
        {R"({"#": {"prefab": "ground", "covered": {"": {"Sprite": 1}}}})",
         "cells.json: \"#\".covered: expected {\"Child/Path\": {\"Type\": {field: value}}}"},
        {R"(["H"])", "cells.json: expected {\"c\": {\"prefab\": ...}}"},
    };
    for (const Case& c : cases) {
        std::map<char, LevelFile::Cell> cells;
        engine::DataError err;
        // ParseLegend gets the JSON as text and uses "cells.json" as the name in its messages,
        // which is why no folder stands before it here.
        EXPECT_FALSE(LevelFile::ParseLegend(c.text, "cells.json", cells, err)) << c.text;
        EXPECT_EQ(err.text, c.expected);
    }
    std::map<char, LevelFile::Cell> cells;
    engine::DataError err;
    // The counterpart to the refused entries: the same keys with values of the right type are
    // accepted and reach the Cell.
    ASSERT_TRUE(
        LevelFile::ParseLegend(R"({"H": {"prefab": "hero", "name": "Player", "single": true}})", "cells.json", cells, err));
    // operator[] would insert an empty Cell for a missing 'H', so the filled name also shows that
    // the entry was stored.
    EXPECT_EQ(cells['H'].name, "Player");
    EXPECT_TRUE(cells['H'].single);
}

// Rows are written from the top down but counted from the bottom up. With two rows, "H..B" is y =
// 1 and "###B" is y = 0, so the hero is at 0,1 and the two blocks at 3,1 and 3,0.
TEST(LevelFile, CellsSitOnTheGridWithTheBottomRowAtZero) {
    engine::DataError err;
    auto doc = LevelFile::ToScene(PATH, "story = true\nat 3,1 Sprite.order = 7\ngrid:\nH..B\n###B\n", err);
    ASSERT_TRUE(doc) << err.text;
    const auto& objects = (*doc)["objects"];
    // Both pointers look into the document held by doc and stay valid only while it lives
    // unchanged.
    const nlohmann::json* grid = nullptr;
    const nlohmann::json* level = nullptr;
    for (auto& o : objects) {
        // Template-only objects have no "name"; a const [] on a missing key is undefined.
        const std::string name = o.value("name", "");
        if (name == "Grid") grid = &o;
        // The rules object is found by its prefab, as objects made only from a template may carry
        // no name.
        if (o.value("prefab", "") == "level_rules") level = &o;
    }
    ASSERT_TRUE(grid && level);
    std::map<std::string, std::pair<int, int>> at;
    for (auto& c : (*grid)["children"]) at[c["name"]] = {c["position"][0], c["position"][1]};
    EXPECT_EQ(at["Player"], std::make_pair(0, 1));
    // A name missing from the map would read as 0,0, so this check and the next also show that the
    // blocks exist.
    EXPECT_EQ(at["Block 3,1"], std::make_pair(3, 1));
    EXPECT_EQ(at["Block 3,0"], std::make_pair(3, 0));
    EXPECT_EQ(at["Ground 0,0"], std::make_pair(0, 0));
    // The level's "story" setting arrives as an override of the LevelController field storyLevel,
    // not as a key of its own.
    EXPECT_EQ((*level)["override"][""]["LevelController"]["storyLevel"], true);
    // The "at" line addresses a cell by the same coordinates as the block's name, so the order of
    // 7 must be found on the block at 3,1.
    for (auto& c : (*grid)["children"])
        if (c["name"] == "Block 3,1") {
            EXPECT_EQ(c["override"][""]["Sprite"]["order"], 7);
        }
}

// A text or an instruction that names a key shows the key's picture for
// the device in use where the line puts the text, the text running to its
// right; the picture fades with its text. An instruction's text may stand
// away from its area.
TEST(LevelFile, KeyedTextsCarryTheirKeyPictureBesideThem) {
    engine::DataError err;
    auto doc = LevelFile::ToScene(PATH,
                                  "text 2,5 key:restart = tut.a\n"
                                  "hint 1,1 1x1 at:6,4 key:shift = hint.b\n"
                                  "hint 3,1 2x1 = hint.c\n"
                                  "grid:\n......\n......\n......\n......\nH.....\n######\n",
                                  err);
    ASSERT_TRUE(doc) << err.text;
    TestRuntime test;
    // The document only names prefabs and overrides; alignment, sprite size and colour can be read
    // once the objects are built.
    ASSERT_TRUE(test.BuildScene(*doc));
    struct Case {
        // Texts and hints share one running number in the order of their lines, hence Text 1, Hint
        // 2, Hint 3. A hint's text is a child of the hint, while a plain text is the object
        // itself.
        const char* text;
        const char* key;  // "" without one
        float keyX, keyY;
        const char* picturePS;
    } cases[] = {
        {"Texts/Text 1", "Texts/Text 1/Key", 2, 5, "key_restart_ps"},
        {"Texts/Hint 2/Text", "Texts/Hint 2/Text/Key", 6, 4, "key_shift_ps"},
        {"Texts/Hint 3/Text", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::SceneObject* text = test.Find(c.text);
        ASSERT_TRUE(text);
        auto* label = text->GetComponent<engine::TextLabel>();
        // Without a key the text is centred and there is no picture to look up, so the remaining
        // checks are skipped.
        if (!*c.key) {
            EXPECT_EQ(label->align, engine::TextLabel::Align::Center);
            // With no "at:" the text takes its place from the hint: the same x of 3, and 1.05
            // above its y of 1.
            EXPECT_EQ(text->Position().xy(), engine::Vec2(3, 2.05f)) << "above the area";
            continue;
        }
        engine::SceneObject* key = test.Find(c.key);
        ASSERT_TRUE(key);
        // The picture, not the text, stands at the written place: 2,5 for the text line, and for
        // the hint its "at:" of 6,4 rather than its area at 1,1.
        EXPECT_EQ(key->Position().xy(), engine::Vec2(c.keyX, c.keyY));
        EXPECT_EQ(label->align, engine::TextLabel::Align::Left);
        // A sprite's position is its middle, so half its width is added to get the right edge that
        // the text must clear.
        EXPECT_GT(text->Position().x, c.keyX + key->GetComponent<engine::Sprite>()->size.x / 2) << "the text begins right of it";
        EXPECT_EQ(key->GetComponent<DisplaySpriteByPlatform>()->spritePS, c.picturePS);
        EXPECT_EQ(key->GetComponent<engine::Sprite>()->color.a, 0) << "hidden with its text";
    }
    // Compares addresses: tutArrow and instructionKey must refer to the very Sprite of the Key
    // child, since a link to another sprite would leave this picture out of the fade.
    EXPECT_EQ(test.Find("Texts/Text 1")->GetComponent<TutText>()->tutArrow.Get(),
              test.Find("Texts/Text 1/Key")->GetComponent<engine::Sprite>());
    EXPECT_EQ(test.Find("Texts/Hint 2")->GetComponent<DisplayInstruction>()->instructionKey.Get(),
              test.Find("Texts/Hint 2/Text/Key")->GetComponent<engine::Sprite>());
}

// Ground with ground above it shows its earth (the legend's "covered"
// override); ground under anything else, or under nothing, keeps its grass.
TEST(LevelFile, GroundUnderGroundShowsItsFill) {
    engine::DataError err;
    auto doc = LevelFile::ToScene(PATH, "grid:\n#B.\n###\n###\n", err);
    ASSERT_TRUE(doc) << err.text;
    // Maps each grid child to the image its override sets, or to "" when it has no override and so
    // keeps the prefab's own image.
    std::map<std::string, std::string> image;
    for (auto& o : (*doc)["objects"])
        if (o.value("name", "") == "Grid")
            for (auto& c : o["children"])
                image[c["name"]] = c.contains("override") ? c["override"][""]["Sprite"]["image"].get<std::string>() : "";
    // The top row is y = 2. Ground 0,1 lies under Ground 0,2 and is filled, Ground 1,1 lies under
    // a block and Ground 2,1 under an empty cell, so both keep their grass. The whole bottom row
    // has ground above it.
    const std::pair<const char*, const char*> cases[] = {
        {"Ground 0,2", ""}, {"Ground 0,1", "ground_fill"}, {"Ground 0,0", "ground_fill"},
        {"Ground 1,1", ""}, {"Ground 1,0", "ground_fill"}, {"Ground 2,1", ""},
    };
    for (auto& [name, expected] : cases) EXPECT_EQ(image[name], expected) << name;
}

// A setting the level leaves out keeps the template's value.
TEST(LevelFile, AbsentTrimKeepsTheHeroTemplatesValue) {
    // Zero is a value like any other: "trim = 0" must give 0, not fall back to the template's 1.
    // The last case sets the same field through an "at" line, without the trim setting.
    struct Case {
        const char* text;
        float trim;
    } cases[] = {
        {"grid:\nH\n", 1.0f},  // data/prefabs/hero.json
        {"trim = 0.25\ngrid:\nH\n", 0.25f},
        {"trim = 0\ngrid:\nH\n", 0.0f},
        {"at 0,0 Player.joystickTrimValue = 0.5\ngrid:\nH\n", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case and destroyed at the end of the pass, so no hero from an earlier
        // case can be found.
        TestRuntime test;
        engine::DataError err;
        auto doc = LevelFile::ToScene(PATH, c.text, err);
        ASSERT_TRUE(doc) << err.text;
        ASSERT_TRUE(test.BuildScene(*doc));
        engine::SceneObject* heroObject = test.Find("Grid/Player");
        ASSERT_NE(heroObject, nullptr);
        auto* hero = heroObject->GetComponent<Player>();
        ASSERT_NE(hero, nullptr);
        // Exact comparison works because 1, 0.25, 0 and 0.5 are all represented exactly in a
        // float.
        EXPECT_EQ(hero->joystickTrimValue, c.trim);
    }
}

// Where the grid holds no ground the view shows earth: ground under the
// bottom row, and an earth wall behind tunnels and holes in the ground, but
// never behind open sky.
TEST(LevelFile, EarthLiesBehindTunnelsAndUnderTheGround) {
    engine::DataError err;
    auto doc = LevelFile::ToScene(PATH,
                                  "grid:\n"
                                  "H........\n"   // y = 4: sky
                                  "####..#..\n"   // y = 3: a gap between ground, open to the sky
                                  "#....T#..\n"   // y = 2: tunnel under the ground, open to the right
                                  "####.####\n"   // y = 1: a shaft
                                  "#########\n",  // y = 0
                                  err);
    ASSERT_TRUE(doc) << err.text;
    // Children of "Earth" are sorted by prefab: earth_wall goes into walls, everything else into
    // under.
    std::set<std::pair<int, int>> walls, under;
    for (auto& o : (*doc)["objects"])
        if (o.value("name", "") == "Earth")
            for (auto& c : o["children"])
                (c["prefab"] == "earth_wall" ? walls : under).insert({c["position"][0].get<int>(), c["position"][1].get<int>()});
    // Each cell expected to have a wall has ground on both sides somewhere in its row: 4,2 lies
    // between columns 0 and 6, and 4,1 between 3 and 5. Cells 7,2 and 8,3 have ground only to
    // their left, and row 4 has none at all.
    struct Case {
        int x, y;
        bool wall;
    } cases[] = {
        {1, 2, true},  {4, 2, true},  {5, 2, true},   // tunnel cells, the goal creature's too
        {4, 1, true},                                 // the shaft
        {4, 3, true},  {5, 3, true},                  // between ground in the row
        {7, 2, false}, {8, 3, false}, {0, 4, false},  // open to the sky
        {0, 0, false}, {6, 2, false},                 // ground needs no wall
    };
    for (const Case& c : cases) EXPECT_EQ(walls.count({c.x, c.y}) == 1, c.wall) << c.x << "," << c.y;
    for (int x = 0; x < 9; ++x) EXPECT_EQ(under.count({x, -1}), 1u) << "earth under column " << x;
    // Together with the loop above, a size of 9 means one piece under each column at y = -1 and
    // none anywhere else.
    EXPECT_EQ(under.size(), 9u);
}

// A level loaded again is made again from what its files say now: a changed
// level or legend shows, and a bad one is reported on every load, not once.
TEST(LevelFile, ALoadAgainReadsTheFilesAsTheyAreNow) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time from changing each other's
    // legends.
    const fs::path folder = fs::temp_directory_path() / ("blockfall-levels-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "a.level").string();
    auto writeLegend = [&](const std::string& prefab) {
        // The stream is a temporary and closes at the end of the statement, so the legend is fully
        // on disk before the next load reads it.
        std::ofstream(folder / "cells.json") << R"({"B": {"prefab": ")" + prefab + R"(", "name": "Block"}})";
    };
    // Loads the text and tells which prefab the block at 0,0 got. The level itself is never
    // written to disk; its path only says which folder holds the legend and what errors should
    // name. A failed load gives "", and a missing block gives a text that explains the mismatch.
    auto blockPrefab = [&](const std::string& text) {
        engine::DataError err;
        auto doc = LevelFile::ToScene(path, text, err);
        EXPECT_TRUE(doc) << err.text;
        if (!doc) return std::string();
        for (auto& o : (*doc)["objects"])
            if (o.value("name", "") == "Grid")
                for (auto& c : o["children"])
                    if (c["name"] == "Block 0,0") return c["prefab"].get<std::string>();
        return std::string("no block at 0,0");
    };
    writeLegend("block");
    EXPECT_EQ(blockPrefab("grid:\nB\n"), "block");
    EXPECT_EQ(blockPrefab("grid:\nB\n"), "block");
    // The added row lies above, so the block is still at 0,0 although the level text changed.
    EXPECT_EQ(blockPrefab("grid:\n.\nB\n"), "block");
    writeLegend("block_breakable");
    // The level text is the same as in the load before and only the legend differs, so a result
    // remembered by level text alone would still say "block".
    EXPECT_EQ(blockPrefab("grid:\n.\nB\n"), "block_breakable");
    for (int load = 0; load < 2; ++load) {
        engine::DataError err;
        EXPECT_FALSE(LevelFile::ToScene(path, "grid:\nB~\n", err));
        EXPECT_EQ(err.text, path + ":2:2: unknown cell '~'") << "load " << load;
    }
    // Broken JSON now replaces a legend that had loaded with this same level text; neither the
    // earlier success nor the first failure may hide the error.
    std::ofstream(folder / "cells.json") << "{";
    for (int load = 0; load < 2; ++load) {
        engine::DataError err;
        EXPECT_FALSE(LevelFile::ToScene(path, "grid:\n.\nB\n", err)) << "load " << load;
        EXPECT_NE(err.text.find((folder / "cells.json").string()), std::string::npos) << err.text;
    }
    // A legend file added or taken away beside the level, also in a folder
    // that had not changed for long before.
    writeLegend("block");
    // Setting the folder's time back, then loading once, stands for a folder long unchanged, so
    // that adding a file next is a change after a quiet time.
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(blockPrefab("grid:\nB\n"), "block");
    // Q is known only from this second legend file, so the load works only if the new file is
    // noticed.
    std::ofstream(folder / "cells-more.json") << R"({"Q": {"prefab": "block_floating", "name": "Block"}})";
    EXPECT_EQ(blockPrefab("grid:\nQ\n"), "block_floating");
    fs::remove(folder / "cells-more.json");
    engine::DataError err;
    EXPECT_FALSE(LevelFile::ToScene(path, "grid:\nQ\n", err));
    // With its legend file gone, Q must be unknown again rather than remembered from the load
    // before.
    EXPECT_EQ(err.text, path + ":2:1: unknown cell 'Q'");
    // This test uses EXPECT throughout, so a failed check does not return early and the folder is
    // still removed.
    fs::remove_all(folder);
}

}  // namespace
