/*
 * Gathers the scene's FadeSprite objects once, then shows or hides them together as the player
 * enters or leaves.
 */
#include "story/TriggerFadeSprite.h"

#include "audio/SFXManager.h"
#include "effects/FadeSprite.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"

void TriggerFadeSprite::Awake() {
    // A sprite created after this point is not in the list and does not react.
    for (FadeSprite* s : engine::Scenes().Active().FindObjectsOfType<FadeSprite>()) fadeSprites.emplace_back(s);
    sFXManager = engine::Scenes().Active().FindObjectOfType<SFXManager>();
}

void TriggerFadeSprite::OnTriggerEnter2D(engine::Collider& other) {
    if (!other.Owner().CompareTag("Player")) return;
    if (sFXManager) sFXManager->PlaySound_Notification();
    for (auto& s : fadeSprites)
        if (s) s->ShowSprite();
}

void TriggerFadeSprite::OnTriggerExit2D(engine::Collider& other) {
    if (!other.Owner().CompareTag("Player")) return;
    // A sprite destroyed since Awake tests false and is skipped.
    for (auto& s : fadeSprites)
        if (s) s->HideSprite();
}
