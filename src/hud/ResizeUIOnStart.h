#pragma once
// An interface image that grows from nothing to its scale and fades in
// when it is created; the fade takes half the growth's time.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Tween.h"

namespace engine {
class RectTransform;
class Image;
}  // namespace engine

class ResizeUIOnStart : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ResizeUIOnStart)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(easeFunction, tweenDuration)

    engine::Ease easeFunction = engine::DEFAULT_EASE;  // scene data ("OutBack", ...)
    float tweenDuration = 2;                           // seconds of scaled time of the growth
    engine::Ref<engine::RectTransform> rectTransform;  // its own
    engine::Ref<engine::Image> image;                  // its own

    void Awake() override;
};
