#pragma once
// A feedback player: a set of game-feel effects configured in data and
// played together by PlayFeedbacks(). Each effect is on when its duration
// is above 0.
//
// Keys (defaults in brackets):
//   camera shake   "shakeDuration" [0] seconds, "shakeAmplitude" [0.15] world
//                  units; jolts the main camera's view and fades out
//   screen flash   "flashDuration" [0] seconds, "flashColor" [[1, 1, 1, 0.6]]
//                  (alpha = opacity at the start, fading to nothing)
//   scale punch    "punchDuration" [0] seconds, "punchTarget" [this object],
//                  "punchScale" [[0.25, 0.25, 0]] added to the scale at the
//                  peak, "punchVibrato" [10] swings per second,
//                  "punchElasticity" [1]
// All three run on real time, so they play in full while the game is
// frozen. The shake moves only Camera::shakeOffset and gives back exactly
// the offset the camera had before, also when several players overlap.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Tween.h"

namespace engine {

class Camera;

class FeedbackPlayer : public Behaviour {
public:
    ENGINE_COMPONENT(FeedbackPlayer)
    void Configure(PropReader& r) override;
    void Update() override;
    void OnDisable() override;

    void PlayFeedbacks();
    // Ends every running effect at once, putting the camera and the punched
    // object back.
    void StopFeedbacks();
    bool IsPlaying() const;

    // Colour to lay over the whole screen now (alpha 0: none).
    Color FlashColor() const;
    // This player's share of the camera offset now.
    Vec2 ShakeNow() const { return shakeNow; }

    float shakeDuration = 0;
    float shakeAmplitude = 0.15f;
    float flashDuration = 0;
    Color flashColor{1, 1, 1, 0.6f};
    float punchDuration = 0;
    Ref<SceneObject> punchTarget;
    Vec3 punchScale{0.25f, 0.25f, 0};
    int punchVibrato = 10;
    float punchElasticity = 1;

private:
    void EndShake();

    Ref<Camera> shakeCamera;
    float shakeLeft = 0;
    Vec2 shakeNow;
    float flashLeft = 0;
    Tween punch;
};

}  // namespace engine
