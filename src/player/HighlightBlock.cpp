/*
 * Fades the block's sprite between its own colour and the highlight. Both directions go through
 * TintTo, which does nothing unless the option is on, and KillTween turns tinting off.
 */
#include "player/HighlightBlock.h"

#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "engine/render/Renderer.h"
#include "player/PlayerSettings.h"

void HighlightBlock::Configure(engine::PropReader& r) { ReadFields(r); }

void HighlightBlock::Awake() {
    playerSettings = engine::Scenes().Active().FindObjectOfType<PlayerSettings>();
    if (blockSprite) baseColor = blockSprite->color;
}

void HighlightBlock::HighlightActiveBlock() { TintTo(highlightColor); }

void HighlightBlock::UnHighlightBlock() { TintTo(baseColor); }

void HighlightBlock::TintTo(engine::Color color) {
    // No settings object in the scene reads as "option off".
    if (!playerSettings || !playerSettings->GetHighLightBlocks() || !tweenEnabled) return;
    engine::Sprite* sprite = blockSprite.Get();
    if (!sprite) return;
    // The callbacks run after this function returns, so they capture a Ref by value, not the local
    // pointer.
    engine::Ref<engine::Sprite> ref(sprite);
    engine::Tweens().To<engine::Color>(
        *sprite, [ref] { return ref->color; }, [ref](const engine::Color& c) { ref->color = c; }, color, tweenDuration);
}

void HighlightBlock::KillTween() {
    if (blockSprite) engine::Tweens().Kill(*blockSprite);
    // Without this, a punch zone touching the breaking block could start a new tween.
    tweenEnabled = false;
}
