#include "effects/ObjectDestroyer.h"

#include "engine/core/Data.h"
#include "engine/core/Scene.h"

void ObjectDestroyer::Configure(engine::PropReader& r) { ReadFields(r); }

namespace {
// The first active root object of that name: the survivors are roots, and a
// switched-off copy on its way out does not count.
engine::SceneObject* FindActiveRoot(const engine::Scene& scene, const char* name) {
    for (auto& root : scene.Roots())
        if (root->name == name && root->ActiveInHierarchy() && !root->PendingDestroy()) return root.get();
    return nullptr;
}
}  // namespace

void ObjectDestroyer::Start() {
    engine::Scene& scene = Owner().GetScene();
    if (destroyBackground) scene.Destroy(FindActiveRoot(scene, GAMEBACKGROUND));
    // Two while one range's track fades out under the next one's.
    if (destroyMusic)
        for (auto& root : scene.Roots())
            if (root->name == MUSIC && root->ActiveInHierarchy()) scene.Destroy(root.get());
}
