#include "Game.h"

#include "GameModules.h"
#include "engine/core/EngineComponents.h"
#include "engine/core/Runtime.h"
#include "levels/LevelFile.h"
#include "levels/SceneLoader.h"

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
    // A scene that cannot be built sends the player back to the start screen
    // (a headless run ends with status 1 instead: a level check failed).
    runtime.scenes->onLoadFailed = [&runtime](int index) {
        if (runtime.Options().headless) {
            runtime.app.Quit(1);
            return;
        }
        int menu = runtime.scenes->IndexOf(SceneLoader::MAINMENUNAME);
        if (menu >= 0 && menu != index) runtime.scenes->LoadScene(menu);
    };
}
