#pragma once
// Small hazard scenes: the shipped device templates placed by name, bare
// victims (a collider on the victim's layer and its behaviour, no body), and
// a record of the one-shot sounds played.
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/SFXManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/SceneObject.h"
#include "support/BlockWorld.h"
#include "support/TestRuntime.h"

namespace hazardworld {

using blockworld::At;
using nlohmann::json;

// A victim the beam or a spike can find: its collider on its layer, its tag
// and its behaviour on the same object.
inline json Victim(const std::string& kind, const std::string& name, float x, float y) {
    const char* type = kind == "Player" ? "Player" : kind == "Target" ? "Target" : "Enemy";
    return {{"name", name},
            {"tag", kind},
            {"layer", kind},
            {"position", {x, y}},
            {"components", {{{"type", "BoxCollider"}, {"size", {0.6, 0.8}}}, {{"type", type}}}}};
}

// Every one-shot sound started while the test ran frames through it.
class Sounds {
public:
    void Scan(TestRuntime& test) {
        for (auto& r : test.scene().Roots())
            if (r->name == SFXManager::ONE_SHOT_NAME && seen.insert(r->InstanceId()).second)
                if (auto* source = r->GetComponent<engine::AudioSource>()) clips.push_back(source->clip);
    }
    void Frames(TestRuntime& test, int count) {
        for (int i = 0; i < count; ++i) {
            test.Frames(1);
            Scan(test);
        }
    }
    int Count(const std::string& clip) const {
        int n = 0;
        for (auto& c : clips) n += c == clip;
        return n;
    }
    void Clear() { clips.clear(); }

private:
    std::set<uint64_t> seen;
    std::vector<std::string> clips;
};

}  // namespace hazardworld
