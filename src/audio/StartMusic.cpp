/*
 * Runs the inherited start step first, then mutes the emitter if one is set.
 */
#include "audio/StartMusic.h"

#include "engine/audio/Audio.h"
#include "engine/core/Data.h"

void StartMusic::Configure(engine::PropReader& r) { ReadFields(r); }

void StartMusic::Start() {
    FadingMusic::Start();
    if (music) music->SetVolume(0);
}
