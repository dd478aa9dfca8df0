/*
 * Holds right for 90 frames with the shipped hero on a ledge at y 3 above a floor at y 0, and
 * prints its motion to the console. Only the building of the scene is asserted; the printed
 * numbers are for reading by eye.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <nlohmann/json.hpp>
#include "engine/Physics.h"
#include "engine/Input.h"
#include "player/Player.h"
#include "support/TestRuntime.h"
using nlohmann::json;
TEST(Diag, LedgeWalk) {
    TestRuntime test;
    json objects = json::array();
    for (int x = 0; x <= 3; ++x) objects.push_back({{"prefab", "ground"}, {"name", "G" + std::to_string(x)}, {"position", {x, 3}}});
    for (int x = 0; x <= 9; ++x) objects.push_back({{"prefab", "ground"}, {"name", "F" + std::to_string(x)}, {"position", {x, 0}}});
    objects.push_back({{"prefab", "hero"}, {"name", "Player"}, {"position", {1, 4}}});
    ASSERT_TRUE(test.BuildScene(json{{"objects", objects}}));
    engine::InputFrame in;
    in.axes["Horizontal"] = 1;
    for (int i = 0; i < 90; ++i) {
        test.Frames(1, in);
        auto* p = test.Find("Player");
        auto* pl = p->GetComponent<Player>();
        auto v = p->GetComponent<engine::RigidBody>()->Velocity();
        // The first 41 frames are skipped, so the output covers frames 41 to 89, around the end of
        // the ledge.
        if (i > 40) printf("%d x=%.3f y=%.3f g=%d vx=%.2f vy=%.2f lock=%d\n", i, p->Position().x, p->Position().y, pl->isGrounded, v.x, v.y, p->GetComponent<engine::RigidBody>()->XLocked());
    }
}
