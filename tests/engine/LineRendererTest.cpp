/*
 * Checks how the points of a line are stored and how they become world positions. The first test
 * builds a scene for each case, reads the points that came from data, then sets point 1 and
 * compares its world position. The second uses a component without an object, where points count
 * as world positions already, and then expects a scene with an unknown texture mode to be refused.
 * Stored points stay as written; the object's transform is applied when a world position is asked
 * for.
 */
#include "engine/render/LineRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "support/TestRuntime.h"

using engine::LineRenderer;
using engine::Vec3;
using json = nlohmann::json;

namespace {

// Compares with a tolerance because a quarter turn in floats need not give an exact 0. Points that
// are merely stored are compared exactly instead.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST(LineRenderer, PointsInLocalAndWorldSpace) {
    struct Case {
        const char* name;
        bool worldSpace;
        Vec3 position, scale;
        float rotation;
        Vec3 end;       // point 1 as written
        Vec3 expected;  // its world position
    } cases[] = {
        {"local: moves with the object", false, {3, 2, 0}, {1, 1, 1}, 0, {5, 0, 0}, {8, 2, 0}},
        {"local: scaled", false, {3, 2, 0}, {2, 1, 1}, 0, {5, 0, 0}, {13, 2, 0}},
        {"local: turned", false, {0, 0, 0}, {1, 1, 1}, 90, {5, 0, 0}, {0, 5, 0}},
        {"world: the object does not matter", true, {3, 2, 0}, {2, 1, 1}, 90, {5, 0, 0}, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        TestRuntime t;
        ASSERT_TRUE(t.BuildScene({{"objects",
                                   {{{"name", "Laser"},
                                     {"position", {c.position.x, c.position.y}},
                                     {"scale", {c.scale.x, c.scale.y, c.scale.z}},
                                     {"rotation", c.rotation},
                                     {"components",
                                      {{{"type", "LineRenderer"},
                                        {"start", {0.5, 0}},
                                        {"worldSpace", c.worldSpace},
                                        {"width", 0.3},
                                        {"image", "laser_beam"},
                                        {"textureMode", "Tile"}}}}}}}}));
        auto* line = t.Find("Laser")->GetComponent<LineRenderer>();
        EXPECT_EQ(line->GetPosition(0), Vec3(0.5f, 0, 0)) << "point 0 from data";
        // The data gives `start` alone, so point 1 has to keep its default.
        EXPECT_EQ(line->GetPosition(1), Vec3(1, 0, 0)) << "point 1 default";
        EXPECT_EQ(line->textureMode, LineRenderer::TextureMode::Tile);
        line->SetPosition(1, c.end);
        EXPECT_EQ(line->GetPosition(1), c.end);
        // Scale comes before position: in the scaled case 5 * 2 + 3 = 13, not (5 + 3) * 2 = 16.
        // Rotation is in degrees and counter-clockwise, so 90 takes (5, 0) to (0, 5).
        ExpectNear(line->WorldPosition(1), c.expected, c.name);
    }
}

TEST(LineRenderer, SetPositionsAndBadData) {
    LineRenderer line;
    line.SetPositions({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    EXPECT_EQ(line.PositionCount(), 3);
    // Index 3 is one past the last of the three points, so setting it makes the line longer
    // instead of failing.
    line.SetPosition(3, {3, 1, 0});
    EXPECT_EQ(line.PositionCount(), 4);
    EXPECT_EQ(line.GetPosition(3), Vec3(3, 1, 0));
    EXPECT_EQ(line.WorldPosition(2), Vec3(2, 0, 0)) << "no object: points are taken as they are";

    TestRuntime t;
    EXPECT_FALSE(t.BuildScene({{"objects", {{{"components", {{{"type", "LineRenderer"}, {"textureMode", "Wrap"}}}}}}}}));
    // The object has no name, so the message finds it by its indices and adds the component type
    // and the key.
    EXPECT_TRUE(engine::Log::Contains("Test Scene: objects[0].components[0] (LineRenderer).textureMode: unknown value \"Wrap\""));
}

}  // namespace
