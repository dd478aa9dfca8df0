#pragma once
// The goal creature: touching it wins the level; lasers, spikes, enemies or
// a block crushing its centre kill it, and the level reloads.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
class SceneLoader;
class LevelController;
class SFXManager;

class Target : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Target)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(dieVFX, targetLight)

    engine::Ref<SceneLoader> sceneLoader;
    engine::Ref<LevelController> levelController;
    engine::Ref<SFXManager> sFXManager;
    std::string dieVFX;  // template of the death burst
    engine::Ref<engine::SceneObject> targetLight;
    bool died = false;
    bool collisionStuck = false;

    void Awake() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void Die();
    void StuckinCollision() { collisionStuck = true; }

private:
    engine::Routine WaitForGameOver(float waitTime);
};
