#pragma once
// Places the level's two border objects just outside the edges of the
// camera's view; the view is letterboxed, so whatever the window's aspect
// ratio the edges are the level's.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class ScreenBorder : public engine::Behaviour {
public:
    ENGINE_COMPONENT(ScreenBorder)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(borderLeft, borderRight)
    void Awake() override;

    float xMin = 0;  // world x of the view's right edge
    float xMax = 0;  // world x of the view's left edge
    engine::Ref<engine::SceneObject> borderLeft;
    engine::Ref<engine::SceneObject> borderRight;

    void SetupScreenBoundaries();
    void SetupBorderObjects();
};
