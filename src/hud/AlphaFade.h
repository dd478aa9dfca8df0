#pragma once
// Fades of the displays: only the alpha of a colour changes; red, green and
// blue stay as the scene set them. A new fade of the same colour replaces a
// running one, so a fade-out started during a fade-in is not undone by it.
#include "engine/core/Math.h"
#include "engine/core/Tween.h"

namespace hud {

// Tweens `color.a` (a colour owned by `owner`, a sprite or a text label) from
// its current value to `alpha` over `duration` seconds of scaled time.
inline engine::Tween FadeAlpha(engine::Object& owner, engine::Color& color, float alpha, float duration, engine::Ease ease) {
    engine::Tweens().Kill(owner);
    engine::Color* c = &color;
    return engine::Tweens()
        .To<float>(
            owner, [c] { return c->a; }, [c](const float& a) { c->a = a; }, alpha, duration)
        .SetEase(ease);
}

}  // namespace hud
