#pragma once
// Fades a figure (hero, goal creature) in whenever it is enabled and brings
// its 2D light up halfway through; fades it out and freezes it on demand.
// Fading in (on enable) -> Lit (light tween done) -> Fading out (FadeOut);
// nothing undoes the fade-out.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Light2D;
}  // namespace engine

class FadeEffect : public engine::Behaviour {
public:
    ENGINE_COMPONENT(FadeEffect)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(fadeInAnimation, fadeOutAnimation, entityLight)
    void OnEnable() override;
    void Start() override;

    engine::Ref<engine::Animator> animator;  // found each time the object is enabled
    std::string fadeInAnimation = "Tuffin_FadeIn";
    std::string fadeOutAnimation = "Tuffin_FadeOut";
    engine::Ref<engine::Light2D> entityLight;

    static constexpr float LIGHT_FADE_SECONDS = 2;

    // Plays the fade-out state and freezes the rigid body entirely.
    void FadeOut();

private:
    engine::Routine LightUp(float delay);
};
