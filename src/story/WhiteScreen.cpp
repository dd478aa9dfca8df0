/*
 * Clears the sprite's alpha at creation and tweens it from 0 to 1 on activation.
 */
#include "story/WhiteScreen.h"

#include "engine/core/Data.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/render/Renderer.h"

void WhiteScreen::Configure(engine::PropReader& r) { ReadFields(r); }

void WhiteScreen::Awake() {
    sprite = Owner().GetComponent<engine::Sprite>();
    if (!sprite) return;
    newColor = sprite->color;
    newColor.a = 0;
    sprite->SetAlpha(0);
}

void WhiteScreen::OnEnable() {
    if (!sprite) return;
    engine::Tweens().Value(*this, 0, 1, static_cast<float>(fadeSeconds), [this](float a) {
        newColor.a = a;
        // Checked at each step, as the tween outlives this call and the sprite may be gone.
        if (sprite) sprite->color = newColor;
    });
}
