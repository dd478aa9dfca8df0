/*
 * Start remembers the scene opacity and hides the sprite; ShowSprite and HideSprite then tween
 * towards a target through FadeTo.
 */
#include "effects/FadeSprite.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/Renderer.h"

void FadeSprite::Configure(engine::PropReader& r) { ReadFields(r); }

void FadeSprite::Start() {
    spriteRenderer = Owner().GetComponent<engine::Sprite>();
    if (!spriteRenderer) return;
    // Read before the next line zeroes it, or ShowSprite would fade to 0.
    baseAlpha = spriteRenderer->Alpha();
    spriteRenderer->SetAlpha(0);
}

void FadeSprite::ShowSprite() { FadeTo(baseAlpha); }

void FadeSprite::HideSprite() { FadeTo(0); }

void FadeSprite::FadeTo(float alpha) {
    engine::Sprite* sprite = spriteRenderer.Get();
    // Before Start, or without a sprite on the object, showing and hiding do nothing.
    if (!sprite) return;
    engine::Tweens()
        .To<float>(
            *sprite, [sprite] { return sprite->Alpha(); }, [sprite](const float& a) { sprite->SetAlpha(a); }, alpha,
            tweenDuration)
        .SetEase(engine::Ease::InSine);
}
