#pragma once
// A block-mounted laser emitter. Dark until a charge powers it; while it
// fires, its beam runs along world +x to the first block, kills the hero,
// the goal creature and enemies on the way, and burns breakable blocks.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class FeedbackPlayer;
class LineRenderer;
class ParticleSystem;
class SceneObject;
}  // namespace engine

class Laser : public engine::Behaviour {
public:
    ENGINE_COMPONENT(Laser)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(lineRenderer, raycastSpawnTransform, laserSpawnTransform, endVFX, startVFX, CenterVFX, endVFXThreshold,
                  laserLengthThreshold, feedbacksHitBlock)

    // World units: the longest beam, when no block stops it.
    static constexpr float MAX_LENGTH = 30;

    // Point 1 is written every frame; point 0 is left as the data set it.
    engine::Ref<engine::LineRenderer> lineRenderer;
    // Start of every line cast; it must sit outside the emitter's own block.
    engine::Ref<engine::SceneObject> raycastSpawnTransform;
    // Where the beam length is measured from and the end effect is placed from.
    engine::Ref<engine::SceneObject> laserSpawnTransform;
    engine::Ref<engine::SceneObject> endVFX;
    engine::Ref<engine::SceneObject> startVFX;
    engine::Ref<engine::SceneObject> CenterVFX;
    float endVFXThreshold = 0;       // world units added for the end effect when a block stops the beam
    float laserLengthThreshold = 0;  // world units added to the drawn beam when a block stops it
    bool laserEnabled = false;
    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    engine::Ref<engine::FeedbackPlayer> feedbacksHitBlock;

    void Start() override;
    void Update() override;

    void FillParticleList();
    void EnableLaser();
    void DisableLaser();
    void DetectCollidingBlock(engine::Vec3 targetLinecastPos);
    void DetectCollidingPlayer(float laserLength);
    void DetectCollidingTarget(float laserLength);
    void DetectCollidingEnemy(float laserLength);

private:
    engine::SceneObject& RaySpawn() const;
    engine::SceneObject& LaserSpawn() const;
    void SetBeamEnd(float length);
    void PlaceEndVFX(float length);
};
