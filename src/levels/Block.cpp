/*
 * On waking, hands a set floating flag to the MoveBlock at or below this object.
 */
#include "levels/Block.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "player/MoveBlock.h"

void Block::Configure(engine::PropReader& r) { ReadFields(r); }

void Block::Awake() {
    if (!floatingBlock) return;
    if (auto* mb = Owner().GetComponentInChildren<MoveBlock>(true)) mb->SetFloatingBlock();
}
