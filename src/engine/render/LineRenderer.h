#pragma once
// A drawn line through a list of points (the laser beam): a band of `width`
// world units, plain or with a picture stretched over each segment or
// repeated along it.
//
// Keys (defaults in brackets): "start" [[0, 0]] and "end" [[1, 0]] (the
// first two points), "worldSpace" [false] (points are in the object's local
// space, so they move, turn and scale with it), "width" [0.25], "color"
// [white], "image" [none: a plain band], "textureMode" ["Stretch" | "Tile"],
// "additive" [false], "order" [30]. Hiding the line is switching the
// component off.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class LineRenderer : public Component {
public:
    ENGINE_COMPONENT(LineRenderer)
    void Configure(PropReader& r) override;

    enum class TextureMode { Stretch, Tile };

    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    // Sets point `index`, growing the list when it is the next one.
    void SetPosition(int index, Vec3 point);
    Vec3 GetPosition(int index) const;
    int PositionCount() const { return static_cast<int>(positions.size()); }
    const std::vector<Vec3>& Positions() const { return positions; }
    // Point `index` in world space.
    Vec3 WorldPosition(int index) const;

    bool worldSpace = false;
    float width = 0.25f;
    Color color;
    std::string image;
    TextureMode textureMode = TextureMode::Stretch;
    bool additive = false;
    int order = 30;

private:
    std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}};
};

}  // namespace engine
