#pragma once
// Each game folder makes its behaviours known to scene and template files.
void RegisterLevelsModule();
void RegisterPlayerModule();
void RegisterHazardsModule();
void RegisterDevicesModule();
void RegisterRecordsModule();
void RegisterMenusModule();
void RegisterHudModule();
void RegisterAudioModule();
void RegisterEffectsModule();
void RegisterStoryModule();
void RegisterPlatformModule();
