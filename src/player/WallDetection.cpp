/*
 * Each physics step casts a level line from this object and reports to the Player above it whether
 * a block or spike was hit. With castLength 0.1 and a world scale of -1, the line ends 0.1 to the
 * left.
 */
#include "player/WallDetection.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "player/Player.h"

using engine::Layers;

void WallDetection::Configure(engine::PropReader& r) { ReadFields(r); }

void WallDetection::FixedUpdate() {
    engine::Vec2 p = Owner().Position().xy();
    float s = Owner().LossyScale().x;  // negative while the hero faces left
    engine::Vec2 end{p.x + s * castLength, p.y};
    bool hit = static_cast<bool>(engine::Physics().LineCast(p, end, Layers::MaskOf({"Block", "Spike"})));
    if (auto* player = Owner().GetComponentInParent<Player>()) player->SetIsHittingWall(hit);
}
