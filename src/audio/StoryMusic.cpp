/*
 * Fills fadeDuration from scene data; the fading itself is inherited.
 */
#include "audio/StoryMusic.h"

#include "engine/core/Data.h"

void StoryMusic::Configure(engine::PropReader& r) { ReadFields(r); }
