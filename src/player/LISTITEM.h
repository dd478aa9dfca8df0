#pragma once
// One block of a row with its x when the row was collected: the row shift
// sorts these away from the hero.
#include "engine/core/Ref.h"

class Block;

class LISTITEM {
public:
    LISTITEM(Block* block, float x);

    engine::Ref<Block> block;
    float x = 0;  // world x at collection time
};
