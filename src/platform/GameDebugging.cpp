/*
 * Applies the configured frame-rate cap on creation; switched off, it leaves the target alone.
 */
#include "platform/GameDebugging.h"

#include "engine/core/Application.h"
#include "engine/core/Data.h"

void GameDebugging::Configure(engine::PropReader& r) { ReadFields(r); }

void GameDebugging::Awake() {
    if (limitFrameRate) engine::App().targetFrameRate = fpsLimit;
}
