/*
 * Registers the sound-effect and music behaviours with the engine's component registry, so scene
 * and template data can use them.
 */
#include "GameModules.h"
#include "audio/Music.h"
#include "audio/SFXManager.h"
#include "audio/StartMusic.h"
#include "audio/StoryMusic.h"
#include "engine/core/SceneManager.h"

void RegisterAudioModule() {
    engine::ComponentRegistry::Add<SFXManager>();
    engine::ComponentRegistry::Add<Music>();
    engine::ComponentRegistry::Add<StartMusic>();
    engine::ComponentRegistry::Add<StoryMusic>();
}
