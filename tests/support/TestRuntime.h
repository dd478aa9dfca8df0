#pragma once
// A headless engine for tests: memory-only preferences, the shipped data,
// fixed 1/60 s frames, and the game's behaviours registered.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

class TestRuntime {
public:
    explicit TestRuntime(engine::RuntimeOptions options = {});
    ~TestRuntime();

    engine::Runtime& runtime() { return *rt; }
    engine::Scene& scene() { return rt->world; }

    // Loads the build list; the first scene is not loaded.
    bool LoadBuildList();
    // Builds an inline scene document (the "objects" form) as the current
    // scene, replacing what was there. False with the error logged.
    bool BuildScene(const nlohmann::json& doc, const std::string& name = "Test Scene", int buildIndex = 1);
    void Frames(int count);
    // Frames with this input held (as a replay would feed it).
    void Frames(int count, const engine::InputFrame& input);
    void Seconds(double seconds) { rt->Advance(seconds); }
    engine::SceneObject* Find(const std::string& path) { return rt->world.FindObject(path); }

private:
    std::unique_ptr<engine::Runtime> rt;
};
