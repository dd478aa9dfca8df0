#include "Game.h"

#include "GameModules.h"
#include "engine/EngineComponents.h"
#include "engine/Runtime.h"
#include "levels/LevelFile.h"

void RegisterGame(engine::Runtime& runtime) {
    engine::RegisterEngineComponents();
    RegisterLevelsModule();
    RegisterPlayerModule();
    RegisterHazardsModule();
    RegisterDevicesModule();
    RegisterRecordsModule();
    RegisterMenusModule();
    RegisterHudModule();
    RegisterAudioModule();
    RegisterEffectsModule();
    RegisterStoryModule();
    RegisterPlatformModule();
    runtime.scenes->RegisterFormat(".level", &LevelFile::ToScene);
}
