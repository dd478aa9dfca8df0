#pragma once
// Small block scenes for the block tests: templates placed by name, the
// scene's sound manager and settings, and a bare hero without a body.
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "player/MoveBlock.h"
#include "support/TestRuntime.h"

namespace blockworld {

using nlohmann::json;

inline json At(const std::string& prefab, const std::string& name, float x, float y) {
    return {{"prefab", prefab}, {"name", name}, {"position", {x, y}}};
}

inline json Ground(float x, float y) { return At("ground", "Ground " + std::to_string(x) + "," + std::to_string(y), x, y); }

// A ground row from x0 to x1 at height y.
inline void GroundRow(json& objects, int x0, int x1, float y) {
    for (int x = x0; x <= x1; ++x) objects.push_back(Ground(float(x), y));
}

inline json Services() {
    return {{"name", "Services"}, {"components", {{{"type", "SFXManager"}}, {{"type", "PlayerSettings"}}}}};
}

// The hero's behaviour on an object with no body: it stays where it is put
// and faces by the sign of `facing` (its scale x).
inline json Hero(float x, float y, float facing, json extraComponents = json::array()) {
    json components = {{{"type", "Player"}}};
    for (auto& c : extraComponents) components.push_back(c);
    return {{"name", "Hero"},     {"tag", "Player"},         {"layer", "Player"},
            {"position", {x, y}}, {"scale", {facing, 1, 1}}, {"components", components}};
}

// Input held for a frame: the two axes and the buttons named.
inline engine::InputFrame Held(float h, float v, std::vector<std::string> buttons = {}) {
    engine::InputFrame f;
    f.axes = {{"Horizontal", h}, {"Vertical", v}};
    f.buttons = std::move(buttons);
    return f;
}

inline bool Build(TestRuntime& test, json objects) { return test.BuildScene(json{{"objects", std::move(objects)}}); }

// The level assembly's job in a real level: like it, switch gravity on only
// after the first physics steps have reported what lies below each block.
inline void GravityOn(TestRuntime& test) {
    test.Frames(3);
    for (MoveBlock* m : test.scene().FindObjectsOfType<MoveBlock>()) m->SetDetectionActive();
}

inline engine::Vec3 PositionOf(TestRuntime& test, const std::string& path) {
    engine::SceneObject* o = test.Find(path);
    return o ? o->Position() : engine::Vec3(-999, -999, -999);
}

// Every distinct root object named `name` seen at the end of any frame.
class Sightings {
public:
    explicit Sightings(std::string objectName) : name(std::move(objectName)) {}
    void Scan(TestRuntime& test) {
        for (auto& r : test.scene().Roots())
            if (r->name == name) ids.insert(r->InstanceId());
    }
    void Run(TestRuntime& test, double seconds) {
        int frames = int(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            test.Frames(1);
            Scan(test);
        }
    }
    size_t Count() const { return ids.size(); }

private:
    std::string name;
    std::set<uint64_t> ids;
};

}  // namespace blockworld
