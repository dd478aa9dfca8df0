#include "engine/EngineComponents.h"

#include "engine/Audio.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/SceneManager.h"

namespace engine {

void RegisterEngineComponents() {
    ComponentRegistry::Add<Sprite>();
    ComponentRegistry::Add<TextLabel>();
    ComponentRegistry::Add<Camera>();
    ComponentRegistry::Add<Collider>();
    ComponentRegistry::Add<RigidBody>();
    ComponentRegistry::Add<AudioSource>();
}

}  // namespace engine
