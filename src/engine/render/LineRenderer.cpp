/*
 * Loads a line's settings and gives index-checked access to its points, in stored or world
 * coordinates.
 */
#include "engine/render/LineRenderer.h"

#include <cassert>

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"

namespace engine {

void LineRenderer::Configure(PropReader& r) {
    // Overwrites the two points the list starts with, so it must still hold at least two here.
    r.Read("start", positions[0]);
    r.Read("end", positions[1]);
    r.Read("worldSpace", worldSpace);
    r.Read("width", width);
    r.Read("color", color);
    r.Read("image", image);
    r.ReadEnum("textureMode", textureMode, {{"Stretch", TextureMode::Stretch}, {"Tile", TextureMode::Tile}});
    r.Read("additive", additive);
    r.Read("order", order);
}

// An index equal to the count appends; with asserts compiled out, one further out changes nothing.
void LineRenderer::SetPosition(int index, Vec3 point) {
    assert(index >= 0 && index <= PositionCount() && "line point index out of range");
    if (index == PositionCount()) positions.push_back(point);
    else if (index >= 0 && index < PositionCount()) positions[index] = point;
}

Vec3 LineRenderer::GetPosition(int index) const { return index >= 0 && index < PositionCount() ? positions[index] : Vec3{}; }

// A bad index yields the zero point, which is still transformed when points are local.
Vec3 LineRenderer::WorldPosition(int index) const {
    Vec3 p = GetPosition(index);
    return worldSpace || !OwnerPtr() ? p : Owner().TransformPoint(p);
}

}  // namespace engine
