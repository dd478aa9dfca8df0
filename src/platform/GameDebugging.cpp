#include "platform/GameDebugging.h"

#include "engine/Application.h"
#include "engine/Data.h"

void GameDebugging::Configure(engine::PropReader& r) {
    r.Read("limitFrameRate", limitFrameRate);
    r.Read("fpsLimit", fpsLimit);
}

void GameDebugging::Awake() {
    if (limitFrameRate) engine::App().targetFrameRate = fpsLimit;
}
