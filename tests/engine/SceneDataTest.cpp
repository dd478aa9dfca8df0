/*
 * Checks how scene and template files become running objects, and what is left standing when they
 * cannot. Some tests write a small data folder of their own with a build list, scenes and
 * templates, and load it through a TestRuntime; others hand JSON straight to BuildScene. Faults
 * are judged by the shared log, so it is cleared just before the step under test and must then
 * hold exactly one line. After a failed load the tests look up objects of the earlier scene to see
 * that it still runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "support/TestRuntime.h"

namespace fs = std::filesystem;
using engine::Log;

namespace {

// Every fault in a scene file gives one log line naming the file and where
// in it, and the scene that was running stays.
TEST(SceneData, BadScenesAreReportedAndTheCurrentSceneStays) {
    // Faults in the JSON itself are placed by line and column, faults in its meaning by a path
    // such as objects[0].position. So 1e999, too large for a double, fails at a column, while
    // 1e300 fits a double but not a float and fails at its path. In the deep nesting case the
    // outer brace and list are levels 1 and 2, the list opening at column 13; the 63rd added
    // bracket, at column 76, opens level 65 and is refused.
    struct Case {
        std::string text;
        std::string expected;  // part of the one error line
    } cases[] = {
        {R"({"objects": [)", "bad.json:1:14: "},
        {"{\n  \"objects\": [\n    {\"name\": \"A\",, }\n  ]\n}", "bad.json:3:18: "},
        {R"({"objects": [{"components": [{"type": "Sprit"}]}]})", "objects[0].components[0]: unknown component type \"Sprit\""},
        {R"({"objects": [{"components": [{"type": "Sprite", "colour": [1,0,0]}]}]})",
         "objects[0].components[0] (Sprite): unknown property \"colour\""},
        {R"({"objects": [{"components": [{"type": "Sprite", "order": "top"}]}]})",
         "objects[0].components[0] (Sprite).order: expected a whole number"},
        {R"({"objects": [{"prefab": "no_such_thing"}]})", "objects[0].prefab: no template \"no_such_thing\""},
        {R"({"objects": [{"layer": "Lava"}]})", "objects[0].layer: unknown layer \"Lava\""},
        {R"({"objects": [{"position": [1]}]})", "objects[0].position: expected [x, y] or [x, y, z]"},
        {R"({"objects": [{"children": [{"nmae": "x"}]}]})", "objects[0].children[0]: unknown key \"nmae\""},
        {R"({"objects": [{"components": [{"type": "SplashController", "sound1": "Missing"}]}]})",
         "sound1: no object \"Missing\""},
        {R"({"things": []})", "expected {\"objects\": [...]}"},
        // A behaviour's fields are its data keys: a misspelled key, a value
        // its field type refuses, a reference to an object without the
        // component the field holds.
        {R"({"objects": [{"components": [{"type": "Player", "walkingSped": 2}]}]})",
         "(Player): unknown property \"walkingSped\""},
        {R"({"objects": [{"components": [{"type": "TweenUIPosOnStart", "easeFunction": "Bouncy"}]}]})",
         "(TweenUIPosOnStart).easeFunction: unknown ease \"Bouncy\""},
        {R"({"objects": [{"name": "P", "components": [{"type": "RecordPanel", "standardButton": "P"}]}]})",
         "(RecordPanel).standardButton: the object has no such component"},
        {R"({"objects": [{"components": [{"type": "TextLabel", "outlineWidth": 3}]}]})",
         "(TextLabel).outlineWidth: expected a share of the line height from 0 to 0.25"},
        // Numbers that do not fit and values of the wrong type.
        {R"({"objects": [{"position": [1e999, 0]}]})", "bad.json:1:28: number out of range"},
        {R"({"objects": [{"position": [1e300, 0]}]})", "objects[0].position: expected [x, y] or [x, y, z]"},
        {R"({"objects": [{"rotation": -1e39}]})", "objects[0].rotation: number out of range"},
        {R"({"objects": [{"components": [{"type": "Sprite", "order": 3000000000}]}]})", "(Sprite).order: number out of range"},
        {R"({"objects": [{"name": 5}]})", "objects[0].name: expected a text"},
        {R"({"objects": [{"prefab": "typed", "override": {"": {"Sprite": {"order": 1}}}}]})",
         "objects[0].override.: the template has no Sprite"},
        {R"({"objects": [{"prefab": "named", "override": {"Child": {"Sprite": {"order": 1}}}}]})",
         "objects[0].override: no child \"Child\" in the template"},
        {R"({"objects": [{"prefab": "listless", "components": [{"type": "Sprite"}]}]})",
         "prefab: template \"listless\": components: expected a list"},
        // Templates that contain themselves, directly or through others.
        {R"({"objects": [{"prefab": "loop"}]})", "prefab: template \"loop\" contains itself (loop -> loop)"},
        {R"({"objects": [{"prefab": "a"}]})", "prefab: template \"a\" contains itself (a -> b -> a)"},
        {R"({"objects": [{"children": [{"prefab": "b"}]}]})", "prefab: template \"b\" contains itself (b -> a -> b)"},
        // Nesting deep enough to overflow the stack of a recursive reader.
        {R"({"objects": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}",
         "bad.json:1:76: nested more than 64 levels deep"},
    };
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("blockfall-data-" + std::to_string(::getpid()));
    fs::create_directories(dir / "prefabs");
    // This template and the next hold values of the wrong type, a type of 5 and a child name of 7.
    // The cases that use them expect the one line to be about the override, so looking for its
    // target must get past such values without failing on them.
    std::ofstream(dir / "prefabs" / "typed.json") << R"({"name": "Typed", "components": [{"type": 5}]})";
    std::ofstream(dir / "prefabs" / "named.json") << R"({"name": "Named", "children": [{"name": 7}]})";
    std::ofstream(dir / "prefabs" / "listless.json") << R"({"name": "Listless", "components": {"type": "Sprite"}})";
    std::ofstream(dir / "prefabs" / "loop.json") << R"({"name": "loop", "children": [{"prefab": "loop"}]})";
    std::ofstream(dir / "prefabs" / "a.json") << R"({"name": "A", "children": [{"prefab": "b"}]})";
    // The way back to a goes through a child of a child, so the cycle is found only if nested
    // children are followed too.
    std::ofstream(dir / "prefabs" / "b.json") << R"({"name": "B", "children": [{"children": [{"prefab": "a"}]}]})";
    // The position in this list is the number the loads below use: 0 is the good scene and 1 the
    // bad one.
    std::ofstream(dir / "build.json")
        << R"({"scenes": [{"name": "Good", "file": "good.json"}, {"name": "Bad", "file": "bad.json"}]})";
    std::ofstream(dir / "good.json") << R"({"objects": [{"name": "Keeper"}]})";
    for (const Case& c : cases) {
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // on disk before the runtime reads it. Opening it also empties the file of the case
        // before.
        std::ofstream(dir / "bad.json") << c.text;
        engine::RuntimeOptions o;
        o.dataDir = dir.string();
        TestRuntime test(o);
        ASSERT_TRUE(test.LoadBuildList());
        ASSERT_TRUE(test.runtime().scenes->LoadNow(0));
        // Cleared after the good scene has loaded, so that the count below covers the bad scene
        // alone.
        Log::Clear();
        test.runtime().scenes->LoadScene(1);
        // The result of LoadNow is read at once, but after LoadScene a frame is run before the log
        // and the scene are looked at.
        test.Frames(1);
        // The text is cut for the failure message because the deep nesting case is over 200,000
        // characters long.
        ASSERT_EQ(Log::Lines().size(), 1u) << c.text.substr(0, 200);
        EXPECT_NE(Log::Lines()[0].find(c.expected), std::string::npos) << Log::Lines()[0];
        // Many of the expected parts give only the path inside the file, so the file name is
        // checked separately.
        EXPECT_NE(Log::Lines()[0].find("bad.json"), std::string::npos);
        EXPECT_EQ(test.scene().Name(), "Good");
        EXPECT_NE(test.Find("Keeper"), nullptr);
    }
    // Copying a template at run time finds the same cycles.
    {
        engine::RuntimeOptions o;
        o.dataDir = dir.string();
        TestRuntime test(o);
        ASSERT_TRUE(test.LoadBuildList());
        ASSERT_TRUE(test.runtime().scenes->LoadNow(0));
        for (const char* name : {"loop", "a"}) {
            Log::Clear();
            EXPECT_EQ(test.runtime().scenes->Instantiate(name, {0, 0, 0}), nullptr);
            ASSERT_EQ(Log::Lines().size(), 1u);
            EXPECT_NE(Log::Lines()[0].find("contains itself"), std::string::npos) << Log::Lines()[0];
        }
        // The one root is Keeper: a refused copy leaves no half-built object in the scene.
        EXPECT_EQ(test.scene().Roots().size(), 1u);
    }
    fs::remove_all(dir);
}

// Loading a scene again builds it from the file as it is now, with the
// values of the data (not those the last copy ended with), and reports a
// fault at every load.
TEST(SceneData, ScenesLoadedAgainFollowTheirFile) {
    fs::path dir = fs::temp_directory_path() / ("blockfall-reload-" + std::to_string(::getpid()));
    fs::create_directories(dir / "prefabs");
    std::ofstream(dir / "prefabs" / "loop.json") << R"({"name": "loop", "children": [{"prefab": "loop"}]})";
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "Only", "file": "only.json"}]})";
    // The extra text lands inside the Sprite's braces right after the order, so it has to begin
    // with a comma. With order 5 and the colour used below, the component ends in "order": 5,
    // "colour": [1, 0, 0].
    auto write = [&](const std::string& name, int order, const std::string& extra = "") {
        std::ofstream(dir / "only.json") << R"({"objects": [{"name": ")" + name +
                                                R"(", "components": [{"type": "Sprite", "order": )" + std::to_string(order) +
                                                extra + "}]}]}";
    };
    engine::RuntimeOptions o;
    o.dataDir = dir.string();
    TestRuntime test(o);
    // The build list loads although only.json is not written yet; that file has to exist only by
    // the first LoadNow.
    ASSERT_TRUE(test.LoadBuildList());
    auto order = [&](const char* name) {
        engine::SceneObject* obj = test.Find(name);
        // -1 stands for a missing object and is none of the orders written here. An object that is
        // found must carry a Sprite itself, since the component is used without a check.
        return obj ? obj->GetComponent<engine::Sprite>()->order : -1;
    };
    write("First", 3);
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(test.runtime().scenes->LoadNow(0));
        EXPECT_EQ(order("First"), 3) << "load " << load;
        // Spoils the running copy: if the second load reused it or its values, the order would be
        // 9 and not the 3 in the file.
        test.Find("First")->GetComponent<engine::Sprite>()->order = 9;
    }
    write("Second", 4);
    ASSERT_TRUE(test.runtime().scenes->LoadNow(0));
    EXPECT_EQ(order("First"), -1);
    EXPECT_EQ(order("Second"), 4);
    // The file is now faulty and stays so for both loads. The second pass shows that the fault is
    // reported again and not only the first time, and that Second with order 4 is still there.
    write("Third", 5, R"(, "colour": [1, 0, 0])");
    for (int load = 0; load < 2; ++load) {
        Log::Clear();
        EXPECT_FALSE(test.runtime().scenes->LoadNow(0));
        ASSERT_EQ(Log::Lines().size(), 1u) << "load " << load;
        EXPECT_NE(Log::Lines()[0].find("only.json: objects[0].components[0] (Sprite): unknown property \"colour\""),
                  std::string::npos)
            << Log::Lines()[0];
        EXPECT_EQ(order("Second"), 4) << "the scene that was running stays";
    }
    // A template that contains itself is likewise refused and reported at each copy, not just at
    // the first.
    for (int copy = 0; copy < 2; ++copy) {
        Log::Clear();
        EXPECT_EQ(test.runtime().scenes->Instantiate("loop", {0, 0, 0}), nullptr);
        ASSERT_EQ(Log::Lines().size(), 1u) << "copy " << copy;
        EXPECT_NE(Log::Lines()[0].find("contains itself"), std::string::npos) << Log::Lines()[0];
    }
    fs::remove_all(dir);
}

TEST(SceneData, TemplatesAreCopiedWithTheirOverrides) {
    TestRuntime test;
    // In these nested braces a list of pairs that each begin with a text becomes a JSON object,
    // and other lists become arrays, so {3, 4} is an array. In the override the outer "Sprite"
    // names a child of the template, the inner one a component type on that child, and order the
    // field to change.
    ASSERT_TRUE(test.BuildScene({{"objects",
                                  {{{"prefab", "block"},
                                    {"name", "B"},
                                    {"position", {3, 4}},
                                    {"override", {{"Sprite", {{"Sprite", {{"order", 42}}}}}}}}}}}));
    engine::SceneObject* b = test.Find("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Position(), engine::Vec3(3, 4, 0));
    // The scene entry sets neither tag nor layer, so both values come from the template, as does
    // the image below; the override changes the order and leaves the rest.
    EXPECT_EQ(b->tag, "Block");
    EXPECT_EQ(b->LayerName(), "Block");
    auto* sprite = b->GetComponentInChildren<engine::Sprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->order, 42);
    EXPECT_EQ(sprite->image, "block");

    engine::SceneObject* copy = test.runtime().scenes->Instantiate("block", {7, 1, 0});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Position(), engine::Vec3(7, 1, 0));
    // No frame runs between the copy and this check, so the collider must be live as soon as
    // Instantiate returns.
    EXPECT_TRUE(copy->GetComponent<engine::Collider>()->Live());
}

// An unknown layer is a fault of that file only: it is not added to the
// physics layer table, which holds few layers and is shared by every scene.
TEST(SceneData, UnknownLayersLeaveTheLayerTableAsItWas) {
    TestRuntime test;
    nlohmann::json objects = nlohmann::json::array();
    // Forty different names, Lava0 to Lava39, would crowd a small table if each were added on
    // sight. The first and the last are looked up afterwards, and a scene on the known layer
    // Ground must still build.
    for (int i = 0; i < 40; ++i) objects.push_back({{"name", "O" + std::to_string(i)}, {"layer", "Lava" + std::to_string(i)}});
    EXPECT_FALSE(test.BuildScene({{"objects", objects}}));
    EXPECT_EQ(engine::Layers::Find("Lava0"), -1);
    EXPECT_EQ(engine::Layers::Find("Lava39"), -1);
    EXPECT_TRUE(test.BuildScene({{"objects", {{{"name", "Wall"}, {"layer", "Ground"}}}}}));
}

// A scene switch builds the next scene while the old one still stands;
// references in the new scene find its own objects even where both scenes
// have roots of the same name.
TEST(SceneData, ReferencesResolveInTheSceneBeingBuilt) {
    TestRuntime test;
    // Both scenes have the roots Texts and Holder and differ only in the child's name, which the
    // reference reaches by path, as in "Texts/Old".
    auto scene = [](const char* child) {
        nlohmann::json label = {{"name", child}, {"components", {{{"type", "TextLabel"}}}}};
        nlohmann::json holder = {{"name", "Holder"},
                                 {"components", {{{"type", "TutText"}, {"tutText", std::string("Texts/") + child}}}}};
        return nlohmann::json{{"objects", {{{"name", "Texts"}, {"children", {label}}}, holder}}};
    };
    ASSERT_TRUE(test.BuildScene(scene("Old")));
    // The first scene is still standing here, so a search by name that began with its roots would
    // stop at the wrong Texts and the build would fail.
    ASSERT_TRUE(test.BuildScene(scene("New"))) << "the old scene's Texts has no New";
    EXPECT_EQ(test.Find("Texts/New")->name, "New");
}

}  // namespace
