// The physics layer table: its file, its limits and unknown names.
#include "engine/physics/Layers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "support/TestRuntime.h"

using engine::Layers;
using engine::Log;

namespace {

// `count` layers L0, L1, ... that all meet.
std::string LayerList(int count) {
    // Two lists grow side by side because the table needs both forms: `layers` takes whole
    // objects, while `among` takes the bare names. LayerList(2) gives objects for L0 and L1 and
    // one meeting entry among "L0" and "L1".
    std::string list, names;
    for (int i = 0; i < count; ++i) {
        // The name carries its own quotes, so it can be pasted into either list as a finished JSON
        // string.
        const std::string name = "\"L" + std::to_string(i) + "\"";
        list += std::string(i ? "," : "") + R"({"name": )" + name + R"(, "why": "test"})";
        names += (i ? "," : "") + name;
    }
    // One `among` group is enough for all pairs, a layer with itself included.
    // LastLayerStillCollides needs that last part, since both of its boxes are on L15.
    return R"({"layers": [)" + list + R"(], "meets": [{"among": [)" + names + R"(], "why": "test"}]})";
}

// Each text is parsed as if it came from a file called t.json. A fault found in well-formed JSON
// is reported as the file name plus the JSON pointer of the entry. Indices start at 0, so with 17
// layers the first one over the limit is /layers/16.
TEST(Layers, TableFaultsNameTheirEntry) {
    struct Case {
        std::string text;
        std::string error;  // empty: the table is good
    } cases[] = {
        {LayerList(16), ""},
        {LayerList(17), "t.json: /layers/16: more than 16 layers; the physics filter holds only 16"},
        {R"({"layers": [{"name": "A", "why": "x"}], "meets": [{"layers": ["A"], "with": ["Spikes"], "why": "y"}]})",
         "t.json: /meets/0/with/0: unknown layer \"Spikes\""},
        {R"({"layers": [{"name": "A", "why": "x"}], "meets": [{"among": "A", "why": "y"}]})",
         "t.json: /meets/0/among: expected a list of layer names"},
        {R"({"layers": [{"name": "A", "why": "x"}, {"name": "A", "why": "y"}], "meets": []})",
         "t.json: /layers/1/name: layer \"A\" named twice"},
        {R"({"layers": [{"name": "A"}], "meets": []})", "t.json: /layers/0/why: say what the layer is for"},
        {R"({"layers": [{"name": "A", "why": "x", "ignores": ["A"]}], "meets": []})", "t.json: /layers/0/ignores: unknown key"},
        {R"({"layers": [{"name": "A", "why": "x"}]})", "t.json: /meets: expected a list of meeting pairs"},
        // Every pair that meets has one reason: a pair listed twice is a fault.
        {R"({"layers": [{"name": "A", "why": "x"}, {"name": "B", "why": "y"}],
             "meets": [{"among": ["A", "B"], "why": "z"}, {"layers": ["B"], "with": ["A"], "why": "again"}]})",
         "t.json: /meets/1: A and B already meet by /meets/0"},
        {R"({"layers": [{"name": "A", "why": "x"}], "meets": [{"layers": ["A"], "with": ["A", "A"], "why": "z"}]})",
         "t.json: /meets/0: A and A already meet by /meets/0"},
        {R"({"layers": [{"name": "A", "why": "x"}], "meets": [{"among": ["A"]}]})",
         "t.json: /meets/0/why: say why these layers meet"},
        {R"({"layers": [{"name": "A", "why": "x"}], "meets": [{"layers": ["A"], "why": "z"}]})",
         "t.json: /meets/0: expected {\"among\": [...]} or {\"layers\": [...], \"with\": [...]}"},
        {R"({"layers": [{"name": "A", "why": "x"}], "meets": [{"among": ["A"], "with": ["A"], "why": "z"}]})",
         "t.json: /meets/0: expected {\"among\": [...]} or {\"layers\": [...], \"with\": [...]}"},
        {R"({"layer": []})", "t.json: /layers: expected a list of layers"},
        {"{\"layers\": [\n  {\"name\": }]}", "t.json:2:"},
    };
    for (const auto& c : cases) {
        // Adds the table text to a failure message from this pass, as the cases have no names of
        // their own.
        SCOPED_TRACE(c.text);
        Layers::Table table;
        std::string error;
        // Parse returns true exactly for the rows without an expected error. It fills the table
        // handed to it, so no runtime has to be started here.
        EXPECT_EQ(Layers::Parse(c.text, "t.json", table, error), c.error.empty());
        // The number is fixed because LayerList(16) is the one good row. Another good row with a
        // different layer count would need its own expected size.
        if (c.error.empty()) EXPECT_EQ(table.names.size(), 16u);
        else EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// What the game relies on of the shipped table; every other pair meets.
TEST(Layers, ShippedTableKeepsSensorsApartFromWhatWouldConfuseThem) {
    TestRuntime test;  // reads data/layers.json
    struct Case {
        const char* a;
        const char* b;
        bool meet;
    } cases[] = {
        {"Block", "Player", true},
        {"Block", "Block", true},
        {"Spike", "Spike", false},
        {"Spike", "Player", true},
        {"PlayerSensor", "Block", true},
        {"PlayerSensor", "PlayerSensor", false},
        {"PlayerSensor", "Player", false},
        {"PlayerSensor", "Climbing", false},
        {"PlayerSensor", "Laser", false},
        {"PlayerSensor", "Spike", false},
        {"PlayerSensor", "Portal", false},
        {"BlockSensor", "Block", true},
        {"BlockSensor", "Ground", true},
        {"BlockSensor", "Solid", true},
        {"BlockSensor", "Spike", true},
        {"BlockSensor", "Player", true},
        {"BlockSensor", "Target", false},
        {"BlockSensor", "BlockSensor", false},
        {"BlockSensor", "PlayerSensor", false},
        {"Portal", "Portal", false},
        {"Portal", "Player", true},
    };
    for (const auto& c : cases) {
        const int a = Layers::Find(c.a), b = Layers::Find(c.b);
        // A negative index means the name is unknown. The ASSERTs stop here, so that such an index
        // never reaches Interact.
        ASSERT_GE(a, 0) << c.a;
        ASSERT_GE(b, 0) << c.b;
        EXPECT_EQ(Layers::Interact(a, b), c.meet) << c.a << " / " << c.b;
        // Asked both ways round, since meeting must not depend on which layer comes first.
        EXPECT_EQ(Layers::Interact(b, a), c.meet) << c.b << " / " << c.a;
    }
    EXPECT_LE(Layers::Count(), Layers::MAX);
}

// The last layer the filter holds still collides: a box on it falls onto
// another and stays there.
TEST(Layers, LastLayerStillCollides) {
    // The process id keeps test processes that run at the same time from writing or removing each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() / ("blockfall-layers-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before Load opens the file.
    std::ofstream(path) << LayerList(16);
    TestRuntime test;
    std::string error;
    // Loaded after the runtime has started, because starting it reads the shipped table, and
    // before the scene is built, because the boxes ask for L15, which comes from this table.
    ASSERT_TRUE(Layers::Load(path.string(), error)) << error;
    std::filesystem::remove(path);
    // Both boxes are 1 by 1 and share a layer; they differ in name, height and body kind.
    auto box = [](const char* name, float y, const char* body) {
        return nlohmann::json{
            {"name", name},
            {"position", {0, y}},
            {"layer", "L15"},
            {"components", {{{"type", "BoxCollider"}, {"size", {1, 1}}}, {{"type", "RigidBody"}, {"kind", body}}}}};
    };
    ASSERT_TRUE(test.BuildScene({{"objects", {box("Floor", 0, "Static"), box("Crate", 3, "Dynamic")}}}));
    test.Seconds(2);
    // The half heights add up to the resting distance: 0.5 + 0.5 = 1 above the floor's centre at
    // 0. Without a contact the crate would have dropped past the floor.
    EXPECT_NEAR(test.Find("Crate")->Position().y, 1, 0.05f);
}

// A name that is not in the table is an error, never a new layer: typos
// cannot fill the table up.
TEST(Layers, UnknownNamesAreRefusedAndNotRegistered) {
    TestRuntime test;
    // Taken before the bad names are used, so the later checks compare with the shipped table
    // whatever its size.
    const int count = Layers::Count();
    nlohmann::json objects = nlohmann::json::array();
    // Forty different names are well over the 16 layers a table can hold, so registering them
    // could not go unnoticed.
    for (int i = 0; i < 40; ++i)
        objects.push_back({{"name", "Typo " + std::to_string(i)}, {"layer", "Blocks " + std::to_string(i)}});
    EXPECT_FALSE(test.BuildScene({{"objects", objects}}, "typos"));
    // The whole scene gives one message: the first bad name with its place, then the number of the
    // others, 40 - 1 = 39.
    EXPECT_TRUE(Log::Contains("typos: objects[0].layer: unknown layer \"Blocks 0\" (and 39 more)"));
    EXPECT_EQ(Layers::Count(), count);
    EXPECT_LT(Layers::Find("Blocks 0"), 0);

    // From code: logged once, no bits, the object keeps its layer.
    Log::Clear();
    EXPECT_EQ(Layers::MaskOf({"Blok"}), 0u);
    // An unknown name adds nothing to the mask and does not spoil the rest, so just the bit of
    // Block remains.
    EXPECT_EQ(Layers::MaskOf({"Blok", "Block"}), Layers::Bit(Layers::Find("Block")));
    engine::SceneObject& obj = test.scene().CreateObject("Crate");
    obj.SetLayer("Portal");
    obj.SetLayer("Portals");
    EXPECT_EQ(obj.LayerName(), "Portal");
    // The list is compared as a whole. "Blok" was asked for twice above but has one line, which is
    // the check that a name is logged once.
    EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"Unknown physics layer \"Blok\"", "Unknown physics layer \"Portals\""}));
    EXPECT_EQ(Layers::Count(), count);

    // The table is still whole: a real layer builds.
    EXPECT_TRUE(test.BuildScene({{"objects", {{{"name", "Gate"}, {"layer", "Portal"}}}}}));
}

}  // namespace
