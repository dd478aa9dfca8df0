#pragma once
// Scenes and templates from data files, the build list, and scene switches.
//
// data/build.json lists the scenes in build order: index 0 is the scene the
// game opens with, 1..N the levels, then the menus and story scenes. A scene
// file is JSON (see the object keys below) or any text format a game module
// registers (the level grid), which is turned into the same JSON form.
//
// Object keys: "name", "prefab" (a template in data/prefabs, its values then
// overridden), "position" [x, y(, z)], "scale", "rotation" (degrees), "tag",
// "layer", "active", "keepAcrossLoads", "components" [{"type": T, field: value}],
// "children" [objects], "override" {"Child/Path": {"T": {field: value}}} where
// "" names the object itself.
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Data.h"
#include "engine/core/Scene.h"

namespace engine {

// Creates components by their data-file type name.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void Add(const std::string& typeName, Factory f);
    template <class T>
    static void Add() {
        Add(T::TYPE_NAME, [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<Component> Create(const std::string& typeName);
    static bool Known(const std::string& typeName);
    // The factory of a type, null when unknown; it stays valid for the run.
    static const Factory* Find(const std::string& typeName);
};

// A scene document or template made ready to build: templates expanded,
// values checked, component types found (defined in SceneManager.cpp).
struct BuildPlan;
using BuildPlanRef = std::shared_ptr<const BuildPlan>;
// A scene document as the scene formats hand it out. A format that hands
// out the same pointer for unchanged text lets a reload reuse the plan made
// from it.
using SceneDoc = std::shared_ptr<const nlohmann::json>;

// A stored object description, copied into the scene at run time.
struct Template {
    std::string name;
    std::string origin;  // file it came from, for errors
    nlohmann::json object;
    mutable BuildPlanRef plan;  // made at its first copy
};
using TemplateRef = std::shared_ptr<const Template>;

// A background load whose activation can be held back.
class AsyncSceneLoad {
public:
    bool allowSceneActivation = false;
    bool IsDone() const;  // loading finished (the switch may still be held)
    const std::string& SceneName() const { return name; }

private:
    friend class SceneManager;
    std::string name;
    int index = -1;
    mutable std::future<SceneDoc> work;
    mutable SceneDoc result;
    mutable bool finished = false;
    // Written by the read; shared with it, as the read's task is kept with
    // `work` (holding the load itself there would keep both forever).
    std::shared_ptr<DataError> error = std::make_shared<DataError>();
    bool Poll() const;
};

class SceneManager {
public:
    // Turns a scene file's text into the JSON scene form.
    using Format = std::function<SceneDoc(const std::string& path, const std::string& text, DataError& error)>;

    explicit SceneManager(Scene& world);
    ~SceneManager();

    bool LoadBuildList(const std::string& path, DataError& error);
    // The same from the file's text (`origin` names it in errors).
    bool ParseBuildList(const std::string& text, const std::string& origin, DataError& error);
    int SceneCount() const { return static_cast<int>(entries.size()); }
    // -1 / "" when not in the build list.
    int IndexOf(const std::string& sceneName) const;
    std::string NameOf(int index) const;
    // The scene's file, relative to the data folder ("" when out of range).
    std::string FileOf(int index) const;
    void RegisterFormat(const std::string& extension, Format f);

    // Requests a switch at the end of the frame. Unknown names and indices
    // are logged and the current scene stays.
    void LoadScene(int index);
    void LoadScene(const std::string& sceneName);
    // Starts loading in the background; the switch happens between frames
    // once the load is done and its activation allowed.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& sceneName);

    // Loads a scene at once (the first scene of a run). False, with one log
    // line, when the scene cannot be loaded.
    bool LoadNow(int index);
    // Performs a requested or activated switch; true when the scene changed.
    bool ApplyPending();
    // Called when a scene of the build list cannot be built (bad data); the
    // current scene is still running. The game decides where to go.
    std::function<void(int index)> onLoadFailed;
    // Called when a switch has built its scene, just before the scene's
    // objects wake (not for LoadNow, a run's first scene).
    std::function<void()> onSwitch;
    int LoadCount() const { return loadCount; }

    Scene& Active() { return world; }

    // Templates from data/prefabs/NAME.json, cached.
    TemplateRef GetTemplate(const std::string& templateName);
    // The same, reporting a missing or malformed file in `error` instead of the log.
    TemplateRef GetTemplate(const std::string& templateName, DataError& error);
    // Copies a template into the scene: awake at once when active.
    SceneObject* Instantiate(const Template& t, Vec3 position, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const std::string& templateName, Vec3 position, SceneObject* parent = nullptr);

    // Builds a JSON scene document into the scene without waking it; the
    // built roots are returned, or nothing with the error filled in.
    std::optional<std::vector<SceneObject*>> Build(const nlohmann::json& doc, const std::string& origin, DataError& error);
    // Reads and converts a scene file (safe off the main thread); null with
    // the error filled in when it cannot be read.
    SceneDoc ReadScene(int index, DataError& error) const;

private:
    struct Entry {
        std::string name;
        std::string file;
    };
    bool Switch(int index, SceneDoc doc, const DataError& readError);
    // The plan of a document, made at most once while the document is the
    // same; null with `errors` filled in when it does not describe a scene.
    BuildPlanRef PlanFor(const SceneDoc& doc, const std::string& origin, std::vector<std::string>& errors);
    std::optional<std::vector<SceneObject*>> BuildPlanned(const BuildPlan& plan, const std::string& origin, DataError& error);

    Scene& world;
    std::vector<Entry> entries;
    std::map<std::string, Format> formats;
    std::map<std::string, TemplateRef> templates;
    std::optional<int> requested;
    std::shared_ptr<AsyncSceneLoad> buffered;
    int loadCount = 0;
    bool loadingNow = false;  // inside LoadNow
    // Plans of the scene documents loaded last, newest first (a level that
    // reloads itself, the menus around it).
    struct Planned {
        SceneDoc doc;
        BuildPlanRef plan;
    };
    std::vector<Planned> plans;
    // Plain JSON scene files by path: the text read and the document made
    // from it, so an unchanged file yields the same document.
    struct ParsedFile {
        std::string text;
        SceneDoc doc;
    };
    mutable std::mutex parsedLock;
    mutable std::map<std::string, ParsedFile> parsed;
    // Reads scenes in the background, one at a time (declared last: it ends
    // before the members its work uses).
    class Reader;
    std::unique_ptr<Reader> reader;
};

// The scene manager of the running engine.
SceneManager& Scenes();

}  // namespace engine
