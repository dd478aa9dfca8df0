#include "platform/GameDebugging.h"

#include "engine/Application.h"
#include "engine/Data.h"

void GameDebugging::Configure(engine::PropReader& r) { ReadFields(r); }

void GameDebugging::Awake() {
    if (limitFrameRate) engine::App().targetFrameRate = fpsLimit;
}
