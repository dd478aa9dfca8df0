/*
 * Turns JSON scene documents and templates into live objects in one Scene and decides when the
 * current scene gives way to the next. A document is read on the calling thread or the background
 * reader, described by Planner as a BuildPlan, and that plan is built by Builder in two passes:
 * make every object, then configure its components. Load requests are only noted until
 * ApplyPending runs; LoadNow switches at once. Plans hold pointers into the JSON they came from,
 * so the document and the expanded templates must live as long as the plan.
 */
#include "engine/core/SceneManager.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <thread>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/Layers.h"

namespace engine {

using nlohmann::json;

// ---------------------------------------------------------------- registry

namespace {
// The map is created on first use, so a registration that runs during static initialisation finds
// it ready whatever the order of the source files.
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory> f;
    return f;
}
}  // namespace

// A second registration under the same name replaces the first in place, and plans already made
// then use the new factory, since they point at the map's slot.
void ComponentRegistry::Add(const std::string& typeName, Factory f) { Factories()[typeName] = std::move(f); }

// Answers null for a name that was not registered; the caller has to check.
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Factories().find(typeName);
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Known(const std::string& typeName) { return Factories().count(typeName) > 0; }

// The pointer stays valid while other types are added, because std::map does not move its
// elements. Build plans rely on this: they keep it across builds instead of looking the name up
// each time.
const ComponentRegistry::Factory* ComponentRegistry::Find(const std::string& typeName) {
    auto it = Factories().find(typeName);
    return it == Factories().end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- async load

bool AsyncSceneLoad::Poll() const {
    // Must come first: get() below leaves the future invalid, so after the first success the flag
    // is the only record that the read ended.
    if (finished) return true;
    // Waiting zero seconds only asks for the state and does not block. A load whose read failed
    // also becomes finished, with a null result and the reason in its error.
    if (work.valid() && work.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        result = work.get();
        finished = true;
    }
    return finished;
}

bool AsyncSceneLoad::IsDone() const { return Poll(); }

// ---------------------------------------------------------------- building

struct BuildPlan {
    // One component: its factory and the values it is configured with.
    struct Part {
        // Points into the registry's map, not at a copy.
        const ComponentRegistry::Factory* factory = nullptr;
        // Unset when the data gives no true or false; the component then keeps the state its
        // factory gave it.
        std::optional<bool> enabled;
        const json* props = nullptr;  // in the source document or in `expanded`
        std::string where;            // names the component in errors
    };
    // Plain values already checked by the planner, so building a node needs no more error handling
    // for them. Names, tags and numbers are copied; only the components' values stay in the JSON.
    struct Node {
        std::string name;
        Vec3 position;
        Vec3 scale = Vec3::One();
        float rotation = 0;
        bool active = true, keep = false;
        bool ownRoot = false;  // "./" paths of its components start here
        std::string tag = "Untagged";
        int layer = 0;
        std::vector<Part> components;
        std::vector<Node> children;
    };
    std::vector<Node> roots;
    // Lets the builder reserve its list of pending components in one step.
    size_t partCount = 0;       // components in all nodes
    size_t objectCount = 0;     // of the document's "objects", for the last guard's message
    // Null for plans made from a document the caller holds, which has to outlive the plan.
    SceneDoc doc;               // the document the plan points into, when shared
    // A deque because adding at its end leaves earlier elements where they are; a vector would
    // move them and break the props pointers of parts already described.
    std::deque<json> expanded;  // objects expanded from templates
};

namespace {

// Objects inside objects (children, templates in templates) deeper than
// this are refused: building recurses once per level.
constexpr size_t MAX_OBJECT_DEPTH = 32;

// Checked by Expand for every description, templates included, so a misspelt key is an error
// instead of being ignored. A new object key has to be added here as well as read in Describe.
const char* const OBJECT_KEYS[] = {"name",  "prefab", "position",        "scale",      "rotation", "tag",
                                   "layer", "active", "keepAcrossLoads", "components", "children", "override"};

// Reads scene documents and templates into build plans. Every fault of the
// data is found here, in document order, with the same texts as when the
// objects were built straight from the JSON.
class Planner {
public:
    Planner(SceneManager& m, BuildPlan& p) : manager(m), plan(p) {}

    // Expands a "prefab" reference into the full object description. Each
    // template expanded is pushed on `expanding` (the caller pops them once
    // the object and its children are described), so a template that
    // contains itself, at any depth, is found instead of recursing without end.
    bool Expand(const json& in, const std::string& where, json& out) {
        // This form promises a full copy in `out`, which the template merge needs because it goes
        // on to modify the result.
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
        // From here on the result is a merged copy: the template's description first, then this
        // object's own values on top, then its overrides.
        result = &out;
        if (!in["prefab"].is_string()) return Fail(where + ".prefab: expected a template name");
        const std::string name = in["prefab"].get<std::string>();
        // Example: with A and B in progress and B naming A, the chain collected from A onwards is
        // "A -> B -> ", and the message ends it with A.
        if (std::find(expanding.begin(), expanding.end(), name) != expanding.end()) {
            std::string chain;
            for (auto it = std::find(expanding.begin(), expanding.end(), name); it != expanding.end(); ++it)
                chain += *it + " -> ";
            return Fail(where + ".prefab: template \"" + name + "\" contains itself (" + chain + name + ")");
        }
        // The list also holds the templates of the enclosing objects, so this bounds templates
        // spread over parents and children, not just templates built directly on one another.
        if (expanding.size() >= MAX_OBJECT_DEPTH) return Fail(where + ": templates nest too deeply");
        DataError missing;
        TemplateRef t = manager.GetTemplate(name, missing);
        if (!t) {
            // Tells a template that cannot be read from one with broken contents by the wording of
            // the message, so that wording is part of the contract. Other errors are passed on
            // with their own text.
            bool absent = missing.text.find("cannot read the file") != std::string::npos;
            return Fail(absent ? where + ".prefab: no template \"" + name + "\"" : missing.text);
        }
        expanding.push_back(name);
        json base;
        // Recurses because a template may itself start from another one. The innermost is applied
        // first, so values nearer to the object win.
        if (!Expand(t->object, t->origin, base)) return false;
        // These keys replace the template's value whole: a position given here does not merge with
        // the template's position field by field.
        for (const char* k : {"name", "position", "scale", "rotation", "tag", "layer", "active", "keepAcrossLoads"})
            if (in.contains(k)) base[k] = in[k];
        // Lists are added to, not replaced. A template with two components used by an object that
        // lists one gives three, the template's two first.
        for (const char* k : {"components", "children"}) {
            if (!in.contains(k)) continue;
            if (!in[k].is_array()) return Fail(where + "." + k + ": expected a list");
            if (base.contains(k) && !base[k].is_array())
                return Fail(where + ".prefab: template \"" + name + "\": " + k + ": expected a list");
            // When the template has no such list, base[k] is created as null, and push_back turns
            // a null into an array.
            for (auto& e : in[k]) base[k].push_back(e);
        }
        if (in.contains("override")) {
            if (!in["override"].is_object()) return Fail(where + ".override: expected an object");
            for (auto& [path, byType] : in["override"].items()) {
                // Runs after the lists were joined, so a path can also reach children this object
                // added. Children that are themselves template references are not expanded yet:
                // only the components written out in their own entry can be found here.
                json* target = FindPath(base, path);
                if (!target) return Fail(where + ".override: no child \"" + path + "\" in the template");
                if (!byType.is_object()) return Fail(where + ".override." + path + ": expected {type: values}");
                for (auto& [type, values] : byType.items()) {
                    json* comp = nullptr;
                    if (target->contains("components"))
                        for (auto& c : (*target)["components"])
                            if (c.is_object() && c.contains("type") && c["type"] == type) {
                                // The first component of the type is taken, so with two of the
                                // same type the second cannot be reached by an override.
                                comp = &c;
                                break;
                            }
                    if (!comp) return Fail(where + ".override." + path + ": the template has no " + type);
                    if (!values.is_object()) return Fail(where + ".override." + path + "." + type + ": expected values");
                    // Fields not named keep the template's value. A field the component does not
                    // have is not noticed here but is left for the component's own reader when it
                    // is configured.
                    for (auto& [field, value] : values.items()) (*comp)[field] = value;
                }
            }
        }
        out = std::move(base);
        return true;
    }

    // Describes one object and its children into `node`; false when there
    // is no object to build (its description is broken).
    bool Describe(const json& desc, const std::string& where, bool hasParent, BuildPlan::Node& node, size_t depth = 0) {
        // Roots have depth 0, so depth 31 is the last that is accepted and 32 is refused.
        if (depth >= MAX_OBJECT_DEPTH) return Fail(where + ": objects nest too deeply");
        // The templates this object expands stay "in progress" while its
        // children are described.
        struct Unwind {
            std::vector<std::string>& stack;
            size_t size;
            // Shrinks the list back to its length on entry, on every way out, including failures
            // and exceptions. Without it a template used by one object would look like a cycle to
            // its next sibling.
            ~Unwind() { stack.resize(size); }
        } unwind{expanding, expanding.size()};
        json expanded;
        const json* described = nullptr;
        if (!Expand(desc, where, expanded, described)) return false;
        // Kept with the plan: the components' values are read from it at
        // every build.
        if (described == &expanded) described = &plan.expanded.emplace_back(std::move(expanded));
        const json& o = *described;
        if (o.contains("name") && !o["name"].is_string()) return Fail(where + ".name: expected a text");
        node.name = o.contains("name") ? o["name"].get<std::string>() : std::string("Object");
        // "./" paths inside a template (or a root object) start at its root.
        node.ownRoot = desc.contains("prefab") || !hasParent;
        // Transform values hold no references to other objects, so no resolver is given.
        PropReader transform(o, where, nullptr);
        // An object that names no layer goes through the same lookup as one that does, under this
        // name.
        std::string layer = "Default";
        transform.Read("position", node.position);
        transform.Read("scale", node.scale);
        transform.Read("rotation", node.rotation);
        transform.Read("active", node.active);
        transform.Read("keepAcrossLoads", node.keep);
        transform.Read("tag", node.tag);
        transform.Read("layer", layer);
        // The object's other keys (name, components, children...) are read below.
        for (auto& e : transform.Finish())
            if (e.find("unknown property") == std::string::npos) Fail(e);
        if (const int index = Layers::Find(layer); index >= 0) node.layer = index;
        else Fail(where + ".layer: unknown layer \"" + layer + "\"");
        if (o.contains("components")) {
            // The comma records the fault and still answers true, since there is an object to
            // describe; its children are skipped. The recorded error alone is enough to stop the
            // plan from being built.
            if (!o["components"].is_array()) return Fail(where + ".components: expected a list"), true;
            int i = 0;
            for (auto& c : o["components"]) {
                // The index advances before the checks, so messages keep counting entries that
                // were skipped. For an object from a template it counts in the joined list.
                std::string cw = where + ".components[" + std::to_string(i++) + "]";
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    Fail(cw + ": expected {\"type\": ...}");
                    // A broken entry does not end the loop, so one pass gathers the faults of all
                    // components.
                    continue;
                }
                std::string type = c["type"].get<std::string>();
                const ComponentRegistry::Factory* factory = ComponentRegistry::Find(type);
                if (!factory) {
                    Fail(cw + ": unknown component type \"" + type + "\"");
                    continue;
                }
                BuildPlan::Part& part = node.components.emplace_back();
                ++plan.partCount;
                part.factory = factory;
                if (c.contains("enabled") && c["enabled"].is_boolean()) part.enabled = c["enabled"].get<bool>();
                // Points into the scene document or into plan.expanded, never into a local of this
                // function.
                part.props = &c;
                part.where = cw + " (" + type + ")";
            }
        }
        if (o.contains("children")) {
            if (!o["children"].is_array()) return Fail(where + ".children: expected a list"), true;
            int i = 0;
            for (auto& ch : o["children"]) {
                BuildPlan::Node child;
                // The child is described in a local node and added only on success. Its own
                // template names are gone from `expanding` by then, while those of this object
                // remain.
                if (Describe(ch, where + ".children[" + std::to_string(i++) + "]", true, child, depth + 1))
                    node.children.push_back(std::move(child));
            }
        }
        return true;
    }

    // Finds a child by slash-separated names, taking the first match at each level; the empty path
    // means the object itself. "body/arm" looks for "body" among the children of obj, then for
    // "arm" among the children of that one. Null when a step has no match.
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

    // Always answers false, so a check can record its fault and leave in one statement.
    bool Fail(const std::string& e) {
        errors.push_back(e);
        return false;
    }

    SceneManager& manager;
    BuildPlan& plan;
    std::vector<std::string> expanding;  // templates being expanded, outermost first
    std::vector<std::string> errors;
};

// Makes the objects of a plan in the scene, then configures their
// components once all of them exist, so references between them resolve.
class Builder : public ObjectResolver {
public:
    explicit Builder(Scene& s) : scene(s) {}

    // Turns a path in a component's values into an object. Only meaningful while ConfigureAll
    // runs, which sets localRoot for the component at hand.
    SceneObject* Resolve(const std::string& path) const override {
        if (path.rfind("./", 0) == 0 || path == ".") {
            if (!localRoot) return nullptr;
            // "." and "./" mean the local root itself; "./Door/Handle" becomes a search for
            // "Door/Handle" below it.
            return path.size() <= 2 ? localRoot : localRoot->Find(path.substr(2));
        }
        // The scene being built first: while a load builds the next scene the
        // old one is still there, often with roots of the same names.
        const size_t slash = path.find('/');
        const std::string first = path.substr(0, slash);
        // The first built root with a matching name decides: if the rest of the path is not found
        // below it, the answer is null and the old scene is not searched. For "UI/Menu", first is
        // "UI" and the rest is "Menu".
        for (SceneObject* r : built)
            if (r->name == first) return slash == std::string::npos ? r : r->Find(path.substr(slash + 1));
        return scene.FindObject(path);
    }
    std::vector<SceneObject*> built;  // roots of the document being built

    // Creates one object with its subtree, parent before children and components in listed order.
    // Nothing is configured yet: each component is queued with the root its "./" paths start from.
    SceneObject& Make(const BuildPlan::Node& n, SceneObject* parent) {
        SceneObject& obj = scene.CreateObject(n.name, parent);
        // Saved and put back at the end, so a template nested in one child does not change where
        // the paths of its siblings start.
        SceneObject* savedRoot = localRoot;
        if (n.ownRoot) localRoot = &obj;
        obj.SetLocalPosition(n.position);
        obj.SetLocalScale(n.scale);
        obj.SetLocalRotation(n.rotation);
        obj.tag = n.tag;
        obj.layer = n.layer;
        // Keeping and switching off wait until every component is configured; see ConfigureAll.
        if (n.keep) keepRoots.push_back(&obj);
        if (!n.active) inactive.push_back(&obj);
        for (const BuildPlan::Part& part : n.components) {
            auto comp = (*part.factory)();
            if (part.enabled) comp->SetEnabled(*part.enabled);
            Component& ref = obj.AddComponent(std::move(comp));
            // The part is held by address, so the plan must stay unchanged until the build is
            // over.
            pending.push_back({&ref, &part, localRoot});
        }
        for (const BuildPlan::Node& child : n.children) Make(child, &obj);
        localRoot = savedRoot;
        return obj;
    }

    // Second pass, run once after all Make calls. Errors are collected rather than ending the
    // loop; a JSON exception does end it and is left to the caller to catch.
    void ConfigureAll() {
        for (auto& p : pending) {
            localRoot = p.root;
            PropReader r(*p.part->props, p.part->where, this);
            p.component->Configure(r);
            for (auto& e : r.Finish()) errors.push_back(e);
        }
        // Done while the scene is still in its build, so an object described as inactive is
        // already off when the caller ends the build.
        for (SceneObject* o : inactive) o->SetActive(false);
        for (SceneObject* o : keepRoots) scene.KeepAcrossLoads(o);
    }

    Scene& scene;
    SceneObject* localRoot = nullptr;
    struct Pending {
        Component* component;
        const BuildPlan::Part* part;
        SceneObject* root;
    };
    std::vector<Pending> pending;
    std::vector<SceneObject*> inactive, keepRoots;
    std::vector<std::string> errors;
};

// Needs at least one error. Three errors give the first one's text followed by " (and 2 more)".
std::string FirstError(const std::vector<std::string>& errors) {
    std::string e = errors.front();
    if (errors.size() > 1) e += " (and " + std::to_string(errors.size() - 1) + " more)";
    return e;
}

// Describes a scene document's objects into a plan; the faults found go to
// `errors` (the plan is then not to be built).
std::shared_ptr<BuildPlan> MakePlan(SceneManager& manager, const json& doc, const std::string& origin,
                                    std::vector<std::string>& errors) {
    // Callers judge success by `errors`, not by the pointer: a plan comes back even when the
    // document was refused.
    auto plan = std::make_shared<BuildPlan>();
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        errors.push_back(origin + ": expected {\"objects\": [...]}");
        return plan;
    }
    Planner p(manager, *plan);
    size_t i = 0;
    try {
        for (auto& o : doc["objects"]) {
            BuildPlan::Node node;
            // The position in the document is counted apart from plan->roots, which leaves out
            // objects that could not be described.
            if (p.Describe(o, origin + ": objects[" + std::to_string(i++) + "]", false, node))
                plan->roots.push_back(std::move(node));
        }
    } catch (const json::exception& e) {
        // Every shape the planner reads is checked first; this is the last
        // guard that keeps a data fault from ending the game.
        p.Fail(origin + ": objects[" + std::to_string(i - 1) + "]: " + e.what());
    }
    plan->objectCount = i;
    errors = std::move(p.errors);
    return plan;
}

}  // namespace

// ---------------------------------------------------------------- reader

// One thread for every background read of a run, started at the first;
// reads run in the order asked.
class SceneManager::Reader {
public:
    // Setting the flag under the lock means the thread cannot miss it between testing its
    // condition and going to sleep. The join then waits until the queued reads have run.
    ~Reader() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        wake.notify_all();
        // Not joinable when nothing was ever posted, since the thread starts with the first read.
        if (thread.joinable()) thread.join();
    }
    // Queues a read and hands back the future that will hold its document. Callable while earlier
    // reads run; it waits for the lock only, not for them.
    std::future<SceneDoc> Post(std::function<SceneDoc()> work) {
        std::packaged_task<SceneDoc()> task(std::move(work));
        auto done = task.get_future();
        {
            std::lock_guard<std::mutex> hold(lock);
            // Started under the lock, so the new thread cannot look at the queue before the first
            // task is in it.
            if (!thread.joinable()) thread = std::thread([this] { Run(); });
            queue.push_back(std::move(task));
        }
        wake.notify_one();
        return done;
    }

private:
    void Run() {
        while (true) {
            std::packaged_task<SceneDoc()> task;
            {
                std::unique_lock<std::mutex> hold(lock);
                wake.wait(hold, [this] { return stopping || !queue.empty(); });
                // What was asked before the end still runs: its loads wait for it.
                if (queue.empty()) return;
                task = std::move(queue.front());
                queue.pop_front();
            }
            // Run without the lock, so that posting another read does not wait for file access and
            // parsing.
            task();
        }
    }
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::packaged_task<SceneDoc()>> queue;
    bool stopping = false;
    std::thread thread;
};

// ---------------------------------------------------------------- manager

SceneManager::SceneManager(Scene& w) : world(w), reader(std::make_unique<Reader>()) {}
// Defined here, where Reader is a complete type, because unique_ptr needs that to delete it.
SceneManager::~SceneManager() = default;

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
    // Indexing a missing key adds a null, which is not an array, so an absent list and one of the
    // wrong type give the same message.
    if (!doc->is_object() || !(*doc)["scenes"].is_array()) {
        error.text = path + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}]}";
        return false;
    }
    // Filled aside and swapped in at the end, so a faulty file leaves the previous list in place.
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

// With duplicate names the first entry wins. -1 means not in the list.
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

// The key includes the dot, as ReadScene takes it from the file name: ".xyz" for "level.xyz".
// Registering an extension again replaces its format.
void SceneManager::RegisterFormat(const std::string& extension, Format f) { formats[extension] = std::move(f); }

// Only notes the request; ApplyPending carries it out. The latest valid request wins, and an
// invalid one leaves an earlier request standing.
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

// Starts the read and returns a handle, or null for an unknown name. Only one load is buffered: a
// second call takes the place of the first, whose read still finishes but is no longer switched
// to. The error object is shared with the read, so it outlives a dropped handle.
std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(const std::string& sceneName) {
    int index = IndexOf(sceneName);
    if (index < 0) {
        Log::Error("Scene '" + sceneName + "' is not in the build list");
        return nullptr;
    }
    auto load = std::make_shared<AsyncSceneLoad>();
    load->name = sceneName;
    load->index = index;
    // Reading and parsing run off the main thread; building the objects
    // happens on the main thread when the switch is made. The load may be
    // dropped before the read ends.
    load->work = reader->Post([this, index, error = load->error] { return ReadScene(index, *error); });
    buffered = load;
    return load;
}

// Runs on the reader thread for LoadSceneAsync and on the calling thread otherwise, which is why
// `parsed` has a lock. Null means failure, with the reason in `error`.
SceneDoc SceneManager::ReadScene(int index, DataError& error) const {
    const Entry& e = entries.at(index);
    std::string path = Assets::DataPath(e.file);
    std::string ext = std::filesystem::path(e.file).extension().string();
    std::string text;
    if (!ReadTextFile(path, text)) {
        error.text = path + ": cannot read the file";
        return nullptr;
    }
    auto f = formats.find(ext);
    // A registered format takes over completely: neither the kept documents nor the JSON parser is
    // used.
    if (f != formats.end()) return f->second(path, text, error);
    {
        std::lock_guard<std::mutex> hold(parsedLock);
        auto it = parsed.find(path);
        // The file is read every time and its text compared, so an edited file is parsed again.
        // Unchanged text returns the very same document, which is how PlanFor recognises it and
        // reuses its plan.
        if (it != parsed.end() && it->second.text == text) return it->second.doc;
    }
    auto doc = ParseJson(text, path, error);
    if (!doc) return nullptr;
    // Parsed without holding the lock, so the other thread can look up its own file meanwhile. The
    // document is const from here on, as plans and threads share it.
    auto shared = std::make_shared<const json>(std::move(*doc));
    std::lock_guard<std::mutex> hold(parsedLock);
    parsed[path] = ParsedFile{std::move(text), shared};
    return shared;
}

// Loads without waiting for ApplyPending, on the calling thread. A failed read is also passed to
// Switch, which reports it in one place.
bool SceneManager::LoadNow(int index) {
    if (index < 0 || index >= SceneCount()) {
        Log::Error("Scene with build index " + std::to_string(index) + " is not in the build list");
        return false;
    }
    DataError err;
    auto doc = ReadScene(index, err);
    // Keeps Switch from calling onSwitch for this load.
    loadingNow = true;
    bool loaded = Switch(index, std::move(doc), err);
    loadingNow = false;
    return loaded;
}

// Makes at most one switch per call and answers whether a new scene is in place. A direct request
// goes before a buffered load.
bool SceneManager::ApplyPending() {
    if (requested) {
        int index = *requested;
        // Cleared before the attempt, so a scene that fails to load is not tried again at every
        // call.
        requested.reset();
        DataError err;
        auto doc = ReadScene(index, err);
        return Switch(index, std::move(doc), err);
    }
    // A load that is not allowed to activate stays buffered and is looked at again on the next
    // call.
    if (buffered && buffered->allowSceneActivation) {
        auto load = std::move(buffered);
        // Waiting here keeps runs deterministic; the parse is long done by the
        // time a level ends.
        if (load->work.valid()) load->work.wait();
        // Moves the document out of the future into load->result. If the caller had already polled
        // it, the future is no longer valid and this changes nothing.
        load->Poll();
        return Switch(load->index, std::move(load->result), *load->error);
    }
    return false;
}

// Builds the new scene beside the old one and only then destroys the old, so any failure leaves
// the running scene as it was. Failures are logged and passed to onLoadFailed.
bool SceneManager::Switch(int index, SceneDoc doc, const DataError& readError) {
    if (!doc) {
        Log::Error(readError.text);
        if (onLoadFailed) onLoadFailed(index);
        return false;
    }
    std::string origin = Assets::DataPath(entries[index].file);
    DataError err;
    // Every way out from here must reach an EndBuild, the failing one included, since the scene
    // counts open builds.
    world.BeginBuild();
    std::vector<std::string> planErrors;
    BuildPlanRef plan = PlanFor(doc, origin, planErrors);
    std::optional<std::vector<SceneObject*>> roots;
    if (plan) roots = BuildPlanned(*plan, origin, err);
    else err.text = FirstError(planErrors);
    if (!roots) {
        // No roots are passed because BuildPlanned has already removed what it made.
        world.EndBuild({});
        Log::Error(err.text);
        if (onLoadFailed) onLoadFailed(index);
        return false;
    }
    // Cleared before the old scene is destroyed, so a load requested from a component's OnDestroy,
    // from onSwitch or from an Awake is kept for the next ApplyPending. A buffered load left over
    // from the old scene is dropped.
    buffered.reset();
    requested.reset();
    // The new roots are already in the same scene, so they have to be spared by name of pointer,
    // or they would go with the old ones.
    world.DestroyForLoad(*roots);
    world.SetIdentity(entries[index].name, index);
    ++loadCount;
    Log::Info("Loaded scene " + std::to_string(index) + " \"" + entries[index].name + "\"");
    // Comes when the old objects are gone and the new scene has its identity, but before its
    // components are woken.
    if (onSwitch && !loadingNow) onSwitch();
    world.EndBuild(*roots);
    return true;
}

// Finds or makes the plan of a document, compared by pointer and not by contents. Each kept entry
// holds its document, so an address cannot come to mean another one. Returns null with `errors`
// filled when the data is faulty; such a plan is not kept.
BuildPlanRef SceneManager::PlanFor(const SceneDoc& doc, const std::string& origin, std::vector<std::string>& errors) {
    // Kept: enough for a level that reloads itself and the menus around it.
    constexpr size_t KEPT_PLANS = 4;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].doc != doc) continue;
        Planned hit = std::move(plans[i]);
        // Moves the hit to the front, so the last entry is the one unused longest. With A B C D
        // kept, asking for C gives C A B D, and a new E then gives E C A B.
        plans.erase(plans.begin() + i);
        plans.insert(plans.begin(), hit);
        return hit.plan;
    }
    auto plan = MakePlan(*this, *doc, origin, errors);
    if (!errors.empty()) return nullptr;
    // Ties the document's life to the plan, whose parts point into it.
    plan->doc = doc;
    plans.insert(plans.begin(), {doc, plan});
    if (plans.size() > KEPT_PLANS) plans.pop_back();
    return plan;
}

// Makes a plan for this call alone, as the document is only borrowed. It does not open a build on
// the scene itself; Switch does so around BuildPlanned.
std::optional<std::vector<SceneObject*>> SceneManager::Build(const json& doc, const std::string& origin, DataError& error) {
    std::vector<std::string> errors;
    auto plan = MakePlan(*this, doc, origin, errors);
    if (!errors.empty()) {
        error.text = FirstError(errors);
        return std::nullopt;
    }
    return BuildPlanned(*plan, origin, error);
}

std::optional<std::vector<SceneObject*>> SceneManager::BuildPlanned(const BuildPlan& plan, const std::string& origin,
                                                                    DataError& error) {
    Builder b(world);
    b.pending.reserve(plan.partCount);
    std::vector<SceneObject*> roots;
    roots.reserve(plan.roots.size());
    for (const BuildPlan::Node& n : plan.roots) roots.push_back(&b.Make(n, nullptr));
    // Set after all roots exist and before configuring, the only time when paths are resolved.
    b.built = roots;
    try {
        b.ConfigureAll();
    } catch (const json::exception& e) {
        // The same last guard as while planning.
        b.errors.push_back(origin + ": objects[" + std::to_string(plan.objectCount - 1) + "]: " + e.what());
    }
    if (!b.errors.empty()) {
        error.text = FirstError(b.errors);
        // Takes back every root, so a failed build leaves no partial scene behind.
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

// Keeps each template after its first successful read, so later changes to the file are not seen.
// A failure is not remembered: the next call tries the file again.
TemplateRef SceneManager::GetTemplate(const std::string& templateName, DataError& err) {
    auto it = templates.find(templateName);
    if (it != templates.end()) return it->second;
    std::string path = Assets::DataPath("prefabs/" + templateName + ".json");
    auto doc = ReadJsonFile(path, err);
    if (!doc) return nullptr;
    auto t = std::make_shared<Template>(Template{templateName, path, std::move(*doc), nullptr});
    templates[templateName] = t;
    return t;
}

// Makes one copy of a template and returns its root, or null after logging the fault. The plan is
// stored in the template itself, beside the JSON it points into.
SceneObject* SceneManager::Instantiate(const Template& t, Vec3 position, SceneObject* parent) {
    if (!t.plan) {
        // Made once per template and kept with it; a faulty one is described
        // (and reported) again at every copy.
        auto plan = std::make_shared<BuildPlan>();
        Planner p(*this, *plan);
        // Stands for the template being copied, so a child that refers back to it is reported as
        // containing itself.
        p.expanding.push_back(t.name);
        BuildPlan::Node node;
        bool described = false;
        try {
            // The parent affects only the ownRoot marks, and the roots they lead to are
            // overwritten below, so the kept plan serves copies with and without a parent.
            described = p.Describe(t.object, t.origin, parent != nullptr, node);
        } catch (const json::exception& e) {
            p.Fail(t.origin + ": " + e.what());  // the same last guard as Build
        }
        if (!p.errors.empty()) {
            Log::Error(FirstError(p.errors));
            return nullptr;
        }
        if (described) plan->roots.push_back(std::move(node));
        t.plan = plan;
    }
    if (t.plan->roots.empty()) return nullptr;
    world.BeginBuild();
    Builder b(world);
    b.pending.reserve(t.plan->partCount);
    SceneObject* obj = &b.Make(t.plan->roots.front(), parent);
    // "./" paths of every component start at the copy's root.
    for (auto& p : b.pending) p.root = obj;
    // With no built roots, paths without "./" are looked up in the running scene.
    b.built = {};
    try {
        b.ConfigureAll();
    } catch (const json::exception& e) {
        b.errors.push_back(t.origin + ": " + e.what());
    }
    if (!b.errors.empty()) {
        // Closes the build without handing over the copy, then removes it.
        world.EndBuild({});
        Log::Error(FirstError(b.errors));
        world.DestroyImmediate(obj);
        return nullptr;
    }
    // The position replaces the template's own: relative to the parent if there is one, otherwise
    // in the world. Set before the build ends, so components wake at their final place.
    if (parent) obj->SetLocalPosition(position);
    else obj->SetPosition(position);
    world.EndBuild({obj});
    return obj;
}

// A template that cannot be read has been logged by GetTemplate, so the caller only sees null.
SceneObject* SceneManager::Instantiate(const std::string& templateName, Vec3 position, SceneObject* parent) {
    TemplateRef t = GetTemplate(templateName);
    return t ? Instantiate(*t, position, parent) : nullptr;
}

}  // namespace engine
