#pragma once
// A part of the splash logo that waits, then slides from the anchored
// position of a start rectangle to its own place. It moves the element; the
// opacity is left alone.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Tween.h"

namespace engine {
class RectTransform;
}

class LogoFadeEffect : public engine::Behaviour {
public:
    ENGINE_COMPONENT(LogoFadeEffect)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(fadeStart, fadeDuration, fadeStartDelay, easeFunction)

    engine::Ref<engine::RectTransform> fadeStart;  // scene data: where the slide starts
    float fadeDuration = 0;                        // scene data, seconds of scaled time
    float fadeStartDelay = 0;                      // scene data, seconds before the slide
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Vec3 fadesStartPos;
    engine::Vec3 fadeEndPos;  // its own anchored position from the scene
    engine::Ease easeFunction = engine::DEFAULT_EASE;

    void Awake() override;

private:
    engine::Routine Fade();
};
