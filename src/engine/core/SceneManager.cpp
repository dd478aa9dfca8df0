#include "engine/core/SceneManager.h"

#include <deque>
#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/Layers.h"

namespace engine {

using nlohmann::json;

// ---------------------------------------------------------------- registry

namespace {
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory> f;
    return f;
}
}  // namespace

void ComponentRegistry::Add(const std::string& typeName, Factory f) { Factories()[typeName] = std::move(f); }

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Factories().find(typeName);
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Known(const std::string& typeName) { return Factories().count(typeName) > 0; }

// ---------------------------------------------------------------- async load

bool AsyncSceneLoad::Poll() const {
    if (finished) return true;
    if (work.valid() && work.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        result = work.get();
        finished = true;
    }
    return finished;
}

bool AsyncSceneLoad::IsDone() const { return Poll(); }

// ---------------------------------------------------------------- building

namespace {

// Objects inside objects (children, templates in templates) deeper than
// this are refused: building recurses once per level.
constexpr size_t MAX_OBJECT_DEPTH = 32;

const char* const OBJECT_KEYS[] = {"name",  "prefab", "position",        "scale",      "rotation", "tag",
                                   "layer", "active", "keepAcrossLoads", "components", "children", "override"};

class Builder : public ObjectResolver {
public:
    Builder(Scene& s, SceneManager& m) : scene(s), manager(m) {}

    SceneObject* Resolve(const std::string& path) const override {
        if (path.rfind("./", 0) == 0 || path == ".") {
            if (!localRoot) return nullptr;
            return path.size() <= 2 ? localRoot : localRoot->Find(path.substr(2));
        }
        // The scene being built first: while a load builds the next scene the
        // old one is still there, often with roots of the same names.
        const size_t slash = path.find('/');
        const std::string first = path.substr(0, slash);
        for (SceneObject* r : built)
            if (r->name == first) return slash == std::string::npos ? r : r->Find(path.substr(slash + 1));
        return scene.FindObject(path);
    }
    std::vector<SceneObject*> built;  // roots of the document being built

    // Expands a "prefab" reference into the full object description. Each
    // template expanded is pushed on `expanding` (the caller pops them once
    // the object and its children are built), so a template that contains
    // itself, at any depth, is found instead of recursing without end.
    bool Expand(const json& in, const std::string& where, json& out) {
        const json* expanded = nullptr;
        if (!Expand(in, where, out, expanded)) return false;
        if (expanded == &in) out = in;
        return true;
    }
    // The same, but an object without a template is not copied: `result`
    // then points at `in` itself (a scene's objects hold their children,
    // so a copy per level of nesting would copy them over and over).
    bool Expand(const json& in, const std::string& where, json& out, const json*& result) {
        if (!in.is_object()) return Fail(where + ": expected an object");
        for (auto& [k, v] : in.items()) {
            if (std::find(std::begin(OBJECT_KEYS), std::end(OBJECT_KEYS), k) == std::end(OBJECT_KEYS))
                return Fail(where + ": unknown key \"" + k + "\"");
        }
        if (!in.contains("prefab")) {
            result = &in;
            return true;
        }
        result = &out;
        if (!in["prefab"].is_string()) return Fail(where + ".prefab: expected a template name");
        const std::string name = in["prefab"].get<std::string>();
        if (std::find(expanding.begin(), expanding.end(), name) != expanding.end()) {
            std::string chain;
            for (auto it = std::find(expanding.begin(), expanding.end(), name); it != expanding.end(); ++it)
                chain += *it + " -> ";
            return Fail(where + ".prefab: template \"" + name + "\" contains itself (" + chain + name + ")");
        }
        if (expanding.size() >= MAX_OBJECT_DEPTH) return Fail(where + ": templates nest too deeply");
        DataError missing;
        TemplateRef t = manager.GetTemplate(name, missing);
        if (!t) {
            bool absent = missing.text.find("cannot read the file") != std::string::npos;
            return Fail(absent ? where + ".prefab: no template \"" + name + "\"" : missing.text);
        }
        expanding.push_back(name);
        json base;
        if (!Expand(t->object, t->origin, base)) return false;
        for (const char* k : {"name", "position", "scale", "rotation", "tag", "layer", "active", "keepAcrossLoads"})
            if (in.contains(k)) base[k] = in[k];
        for (const char* k : {"components", "children"}) {
            if (!in.contains(k)) continue;
            if (!in[k].is_array()) return Fail(where + "." + k + ": expected a list");
            if (base.contains(k) && !base[k].is_array())
                return Fail(where + ".prefab: template \"" + name + "\": " + k + ": expected a list");
            for (auto& e : in[k]) base[k].push_back(e);
        }
        if (in.contains("override")) {
            if (!in["override"].is_object()) return Fail(where + ".override: expected an object");
            for (auto& [path, byType] : in["override"].items()) {
                json* target = FindPath(base, path);
                if (!target) return Fail(where + ".override: no child \"" + path + "\" in the template");
                if (!byType.is_object()) return Fail(where + ".override." + path + ": expected {type: values}");
                for (auto& [type, values] : byType.items()) {
                    json* comp = nullptr;
                    if (target->contains("components"))
                        for (auto& c : (*target)["components"])
                            if (c.is_object() && c.contains("type") && c["type"] == type) {
                                comp = &c;
                                break;
                            }
                    if (!comp) return Fail(where + ".override." + path + ": the template has no " + type);
                    if (!values.is_object()) return Fail(where + ".override." + path + "." + type + ": expected values");
                    for (auto& [field, value] : values.items()) (*comp)[field] = value;
                }
            }
        }
        out = std::move(base);
        return true;
    }

    SceneObject* Create(const json& desc, const std::string& where, SceneObject* parent, size_t depth = 0) {
        if (depth >= MAX_OBJECT_DEPTH) return Fail(where + ": objects nest too deeply"), nullptr;
        // The templates this object expands stay "in progress" while its
        // children are built.
        struct Unwind {
            std::vector<std::string>& stack;
            size_t size;
            ~Unwind() { stack.resize(size); }
        } unwind{expanding, expanding.size()};
        json expanded;
        const json* described = nullptr;
        if (!Expand(desc, where, expanded, described)) return nullptr;
        // Kept while the builder lives: the components' values are read
        // from it after every object exists.
        if (described == &expanded) described = &expandedObjects.emplace_back(std::move(expanded));
        const json& o = *described;
        if (o.contains("name") && !o["name"].is_string()) return Fail(where + ".name: expected a text"), nullptr;
        std::string name = o.contains("name") ? o["name"].get<std::string>() : std::string("Object");
        SceneObject& obj = scene.CreateObject(name, parent);
        // "./" paths inside a template (or a root object) start at its root.
        SceneObject* savedRoot = localRoot;
        if (desc.contains("prefab") || !parent) localRoot = &obj;
        struct Restore {
            SceneObject*& slot;
            SceneObject* value;
            ~Restore() { slot = value; }
        } restore{localRoot, savedRoot};
        PropReader transform(o, where, this);
        Vec3 pos, scale = Vec3::One();
        float rot = 0;
        bool active = true, keep = false;
        std::string tag = "Untagged", layer = "Default";
        transform.Read("position", pos);
        transform.Read("scale", scale);
        transform.Read("rotation", rot);
        transform.Read("active", active);
        transform.Read("keepAcrossLoads", keep);
        transform.Read("tag", tag);
        transform.Read("layer", layer);
        for (const char* k : {"name", "prefab", "components", "children", "override"}) transform.Has(k);
        for (auto& e : transform.Finish())
            if (e.find("unknown property") == std::string::npos) Fail(e);
        obj.SetLocalPosition(pos);
        obj.SetLocalScale(scale);
        obj.SetLocalRotation(rot);
        obj.tag = tag;
        if (const int index = Layers::Find(layer); index >= 0) obj.layer = index;
        else Fail(where + ".layer: unknown layer \"" + layer + "\"");
        if (keep) keepRoots.push_back(&obj);
        if (!active) inactive.push_back(&obj);
        if (o.contains("components")) {
            if (!o["components"].is_array()) return Fail(where + ".components: expected a list"), &obj;
            int i = 0;
            for (auto& c : o["components"]) {
                std::string cw = where + ".components[" + std::to_string(i++) + "]";
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    Fail(cw + ": expected {\"type\": ...}");
                    continue;
                }
                std::string type = c["type"].get<std::string>();
                auto comp = ComponentRegistry::Create(type);
                if (!comp) {
                    Fail(cw + ": unknown component type \"" + type + "\"");
                    continue;
                }
                if (c.contains("enabled") && c["enabled"].is_boolean()) comp->SetEnabled(c["enabled"].get<bool>());
                Component& ref = obj.AddComponent(std::move(comp));
                pending.push_back({&ref, &c, cw + " (" + type + ")", localRoot});
            }
        }
        if (o.contains("children")) {
            if (!o["children"].is_array()) return Fail(where + ".children: expected a list"), &obj;
            int i = 0;
            for (auto& ch : o["children"]) Create(ch, where + ".children[" + std::to_string(i++) + "]", &obj, depth + 1);
        }
        return &obj;
    }

    // Configures every component once all objects exist, so references
    // between them resolve.
    void ConfigureAll() {
        for (auto& p : pending) {
            localRoot = p.root;
            PropReader r(*p.props, p.where, this);
            p.component->Configure(r);
            for (auto& e : r.Finish()) Fail(e);
        }
        for (SceneObject* o : inactive) o->SetActive(false);
        for (SceneObject* o : keepRoots) scene.KeepAcrossLoads(o);
    }

    static json* FindPath(json& obj, const std::string& path) {
        if (path.empty()) return &obj;
        json* cur = &obj;
        size_t start = 0;
        while (true) {
            size_t slash = path.find('/', start);
            std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            json* next = nullptr;
            if (cur->contains("children"))
                for (auto& ch : (*cur)["children"])
                    if (ch.is_object() && ch.contains("name") && ch["name"] == part) {
                        next = &ch;
                        break;
                    }
            if (!next) return nullptr;
            cur = next;
            if (slash == std::string::npos) return cur;
            start = slash + 1;
        }
    }

    bool Fail(const std::string& e) {
        errors.push_back(e);
        return false;
    }

    Scene& scene;
    SceneManager& manager;
    SceneObject* localRoot = nullptr;
    std::vector<std::string> expanding;  // templates being expanded, outermost first
    struct Pending {
        Component* component;
        const json* props;  // in the document being built or in expandedObjects
        std::string where;
        SceneObject* root;
    };
    std::vector<Pending> pending;
    std::deque<json> expandedObjects;  // objects expanded from templates
    std::vector<SceneObject*> inactive, keepRoots;
    std::vector<std::string> errors;
};

std::string FirstError(const std::vector<std::string>& errors) {
    std::string e = errors.front();
    if (errors.size() > 1) e += " (and " + std::to_string(errors.size() - 1) + " more)";
    return e;
}

}  // namespace

// ---------------------------------------------------------------- manager

SceneManager::SceneManager(Scene& w) : world(w) {}

bool SceneManager::LoadBuildList(const std::string& path, DataError& error) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        error.text = path + ": cannot read the file";
        return false;
    }
    return ParseBuildList(text, path, error);
}

bool SceneManager::ParseBuildList(const std::string& text, const std::string& path, DataError& error) {
    auto doc = ParseJson(text, path, error);
    if (!doc) return false;
    if (!doc->is_object() || !(*doc)["scenes"].is_array()) {
        error.text = path + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}]}";
        return false;
    }
    std::vector<Entry> list;
    int i = 0;
    for (auto& e : (*doc)["scenes"]) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") || !e["file"].is_string()) {
            error.text = path + ": scenes[" + std::to_string(i) + "]: expected {\"name\": ..., \"file\": ...}";
            return false;
        }
        list.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
        ++i;
    }
    entries = std::move(list);
    return true;
}

int SceneManager::IndexOf(const std::string& sceneName) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == sceneName) return static_cast<int>(i);
    return -1;
}

std::string SceneManager::NameOf(int index) const {
    return index >= 0 && index < SceneCount() ? entries[index].name : std::string();
}

std::string SceneManager::FileOf(int index) const {
    return index >= 0 && index < SceneCount() ? entries[index].file : std::string();
}

void SceneManager::RegisterFormat(const std::string& extension, Format f) { formats[extension] = std::move(f); }

void SceneManager::LoadScene(int index) {
    if (index < 0 || index >= SceneCount()) {
        Log::Error("Scene with build index " + std::to_string(index) + " is not in the build list");
        return;
    }
    requested = index;
}

void SceneManager::LoadScene(const std::string& sceneName) {
    int index = IndexOf(sceneName);
    if (index < 0) {
        Log::Error("Scene '" + sceneName + "' is not in the build list");
        return;
    }
    requested = index;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(const std::string& sceneName) {
    int index = IndexOf(sceneName);
    if (index < 0) {
        Log::Error("Scene '" + sceneName + "' is not in the build list");
        return nullptr;
    }
    auto load = std::make_shared<AsyncSceneLoad>();
    load->name = sceneName;
    load->index = index;
    AsyncSceneLoad* raw = load.get();
    // Reading and parsing run off the main thread; building the objects
    // happens on the main thread when the switch is made.
    load->work = std::async(std::launch::async, [this, index, raw] { return ReadScene(index, raw->error); });
    buffered = load;
    return load;
}

std::optional<json> SceneManager::ReadScene(int index, DataError& error) const {
    const Entry& e = entries.at(index);
    std::string path = Assets::DataPath(e.file);
    std::string ext = std::filesystem::path(e.file).extension().string();
    auto f = formats.find(ext);
    if (f == formats.end()) return ReadJsonFile(path, error);
    std::string text;
    if (!ReadTextFile(path, text)) {
        error.text = path + ": cannot read the file";
        return std::nullopt;
    }
    return f->second(path, text, error);
}

bool SceneManager::LoadNow(int index) {
    if (index < 0 || index >= SceneCount()) {
        Log::Error("Scene with build index " + std::to_string(index) + " is not in the build list");
        return false;
    }
    DataError err;
    auto doc = ReadScene(index, err);
    return Switch(index, std::move(doc), err);
}

bool SceneManager::ApplyPending() {
    if (requested) {
        int index = *requested;
        requested.reset();
        DataError err;
        auto doc = ReadScene(index, err);
        return Switch(index, std::move(doc), err);
    }
    if (buffered && buffered->allowSceneActivation) {
        auto load = std::move(buffered);
        // Waiting here keeps runs deterministic; the parse is long done by the
        // time a level ends.
        if (load->work.valid()) load->work.wait();
        load->Poll();
        return Switch(load->index, std::move(load->result), load->error);
    }
    return false;
}

bool SceneManager::Switch(int index, std::optional<json> doc, const DataError& readError) {
    if (!doc) {
        Log::Error(readError.text);
        if (onLoadFailed) onLoadFailed(index);
        return false;
    }
    std::string origin = Assets::DataPath(entries[index].file);
    DataError err;
    world.BeginBuild();
    auto roots = Build(*doc, origin, err);
    if (!roots) {
        world.EndBuild({});
        Log::Error(err.text);
        if (onLoadFailed) onLoadFailed(index);
        return false;
    }
    buffered.reset();
    requested.reset();
    world.DestroyForLoad(*roots);
    world.SetIdentity(entries[index].name, index);
    ++loadCount;
    Log::Info("Loaded scene " + std::to_string(index) + " \"" + entries[index].name + "\"");
    world.EndBuild(*roots);
    return true;
}

std::optional<std::vector<SceneObject*>> SceneManager::Build(const json& doc, const std::string& origin, DataError& error) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error.text = origin + ": expected {\"objects\": [...]}";
        return std::nullopt;
    }
    Builder b(world, *this);
    std::vector<SceneObject*> roots;
    int i = 0;
    try {
        for (auto& o : doc["objects"]) {
            SceneObject* r = b.Create(o, origin + ": objects[" + std::to_string(i++) + "]", nullptr);
            if (r) roots.push_back(r);
        }
        b.built = roots;
        if (b.errors.empty()) b.ConfigureAll();
    } catch (const json::exception& e) {
        // Every shape the builder reads is checked first; this is the last
        // guard that keeps a data fault from ending the game.
        b.Fail(origin + ": objects[" + std::to_string(i - 1) + "]: " + e.what());
    }
    if (!b.errors.empty()) {
        error.text = FirstError(b.errors);
        for (SceneObject* r : roots) world.DestroyImmediate(r);
        return std::nullopt;
    }
    return roots;
}

TemplateRef SceneManager::GetTemplate(const std::string& templateName) {
    DataError err;
    TemplateRef t = GetTemplate(templateName, err);
    if (!t) Log::Error(err.text);
    return t;
}

TemplateRef SceneManager::GetTemplate(const std::string& templateName, DataError& err) {
    auto it = templates.find(templateName);
    if (it != templates.end()) return it->second;
    std::string path = Assets::DataPath("prefabs/" + templateName + ".json");
    auto doc = ReadJsonFile(path, err);
    if (!doc) return nullptr;
    auto t = std::make_shared<Template>(Template{templateName, path, std::move(*doc)});
    templates[templateName] = t;
    return t;
}

SceneObject* SceneManager::Instantiate(const Template& t, Vec3 position, SceneObject* parent) {
    world.BeginBuild();
    Builder b(world, *this);
    b.expanding.push_back(t.name);
    SceneObject* obj = nullptr;
    try {
        obj = b.Create(t.object, t.origin, parent);
        if (obj) {
            b.localRoot = obj;
            for (auto& p : b.pending) p.root = obj;
            if (b.errors.empty()) b.ConfigureAll();
        }
    } catch (const json::exception& e) {
        b.Fail(t.origin + ": " + e.what());  // the same last guard as Build
    }
    if (!b.errors.empty()) {
        world.EndBuild({});
        Log::Error(FirstError(b.errors));
        if (obj) world.DestroyImmediate(obj);
        return nullptr;
    }
    if (parent) obj->SetLocalPosition(position);
    else obj->SetPosition(position);
    world.EndBuild({obj});
    return obj;
}

SceneObject* SceneManager::Instantiate(const std::string& templateName, Vec3 position, SceneObject* parent) {
    TemplateRef t = GetTemplate(templateName);
    return t ? Instantiate(*t, position, parent) : nullptr;
}

}  // namespace engine
