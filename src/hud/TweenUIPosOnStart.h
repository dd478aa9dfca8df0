#pragma once
// An interface element that slides into its place each time it is
// activated, from the point its own anchored position names in the frame of
// a reference rectangle.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Tween.h"

namespace engine {
class RectTransform;
}

class TweenUIPosOnStart : public engine::Behaviour {
public:
    ENGINE_COMPONENT(TweenUIPosOnStart)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(easeFunction, tweenDuration, tweenStartTransform)

    engine::Ease easeFunction = engine::DEFAULT_EASE;        // scene data
    float tweenDuration = 0.5f;                              // scene data, seconds of scaled time
    engine::Ref<engine::RectTransform> tweenStartTransform;  // scene data

    void OnEnable() override;
};
