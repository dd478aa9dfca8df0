/*
 * Loads a glow's settings and derives its drawn opacity from them.
 */
#include "engine/render/Light2D.h"

#include <algorithm>

#include "engine/core/Data.h"

namespace engine {

void Light2D::Configure(PropReader& r) {
    r.Read("color", color);
    r.Read("radius", radius);
    r.Read("intensity", intensity);
    r.Read("image", image);
    r.Read("order", order);
}

// Each factor is clamped before multiplying: intensity 1.5 with alpha 0.5 gives 0.5, not 0.75.
float Light2D::Opacity() const { return std::clamp(intensity, 0.0f, 1.0f) * std::clamp(color.a, 0.0f, 1.0f); }

}  // namespace engine
