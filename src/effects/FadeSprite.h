#pragma once
// A sprite that starts invisible and fades to its scene opacity, or back to
// nothing, on demand (story pictures).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Sprite;
}

class FadeSprite : public engine::Behaviour {
public:
    ENGINE_COMPONENT(FadeSprite)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(tweenDuration)
    void Start() override;

    engine::Ref<engine::Sprite> spriteRenderer;  // found at start
    float baseAlpha = 1;                         // the sprite's opacity as placed in the scene
    float tweenDuration = 0.5f;                  // seconds of scaled time

    void ShowSprite();
    void HideSprite();

private:
    void FadeTo(float alpha);
};
