#include "effects/WinEffect.h"

#include "audio/SFXManager.h"
#include "engine/core/Data.h"
#include "engine/core/SceneManager.h"

void WinEffect::Configure(engine::PropReader& r) { ReadFields(r); }

void WinEffect::Start() { sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>(); }

void WinEffect::PlayWinEffect() {
    if (sFXManager) sFXManager->PlaySound_Win();
    // Copied as a root with no rotation; a missing template is logged by the loader.
    if (!winVFXTemplate.empty()) engine::Scenes().Instantiate(winVFXTemplate, Owner().Position());
}
