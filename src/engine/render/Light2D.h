#pragma once
// A 2D light: a soft round glow added onto whatever lies beneath it.
//
// Keys (defaults in brackets): "color" [white], "radius" [2] (world units,
// times the object's scale), "intensity" [1] (0..1, the glow's opacity; the
// value fades tween), "image" ["glow"], "order" [50].
//   Tweens().To<float>(light, [&] { return light.intensity; },
//                      [&](const float& v) { light.intensity = v; }, 1.0f, 2);
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light2D : public Component {
public:
    ENGINE_COMPONENT(Light2D)
    void Configure(PropReader& r) override;

    float Intensity() const { return intensity; }
    void SetIntensity(float value) { intensity = value; }
    // Drawn opacity: intensity (held to 0..1) times the colour's alpha.
    float Opacity() const;

    Color color;
    float radius = 2;
    float intensity = 1;
    std::string image = "glow";
    int order = 50;
};

}  // namespace engine
