/*
 * Pairs a block reference with the x the caller passes in.
 */
#include "player/LISTITEM.h"

#include "levels/Block.h"

LISTITEM::LISTITEM(Block* b, float blockX) : block(b), x(blockX) {}
