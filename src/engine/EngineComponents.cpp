#include "engine/EngineComponents.h"

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/FeedbackPlayer.h"
#include "engine/Light2D.h"
#include "engine/LineRenderer.h"
#include "engine/LocalizationToken.h"
#include "engine/ParticleSystem.h"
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
    ComponentRegistry::Add<Animator>();
    ComponentRegistry::Add<ParticleSystem>();
    ComponentRegistry::Add<LineRenderer>();
    ComponentRegistry::Add<Light2D>();
    ComponentRegistry::Add<FeedbackPlayer>();
    ComponentRegistry::Add<LocalizationToken>();
}

}  // namespace engine
