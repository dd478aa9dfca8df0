/*
 * Adds the effect behaviours to the component registry by type. Their data name is the TYPE_NAME
 * that ENGINE_COMPONENT makes from the class name, so renaming a class also changes the name that
 * data files must use.
 */
#include "GameModules.h"
#include "effects/CameraShake.h"
#include "effects/DestroyOverTime.h"
#include "effects/FadeEffect.h"
#include "effects/FadeSprite.h"
#include "effects/FadeTMP.h"
#include "effects/GameBackground.h"
#include "effects/ObjectDestroyer.h"
#include "effects/PlayerVFX.h"
#include "effects/Rotate.h"
#include "effects/Singelton.h"
#include "effects/Sky.h"
#include "effects/WinEffect.h"
#include "engine/core/SceneManager.h"

// Add takes the type as a template argument, so a new effect needs its header included above as
// well.
void RegisterEffectsModule() {
    engine::ComponentRegistry::Add<CameraShake>();
    engine::ComponentRegistry::Add<FadeEffect>();
    engine::ComponentRegistry::Add<FadeSprite>();
    engine::ComponentRegistry::Add<FadeTMP>();
    engine::ComponentRegistry::Add<DestroyOverTime>();
    engine::ComponentRegistry::Add<WinEffect>();
    engine::ComponentRegistry::Add<Rotate>();
    engine::ComponentRegistry::Add<Sky>();
    engine::ComponentRegistry::Add<PlayerVFX>();
    engine::ComponentRegistry::Add<Singelton>();
    engine::ComponentRegistry::Add<GameBackground>();
    engine::ComponentRegistry::Add<ObjectDestroyer>();
}
